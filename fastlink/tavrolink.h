#ifndef TAVROLINK_H
#define TAVROLINK_H
/* Fast-link library: receives recording streams from an adapter at 230400
 * baud. Plain C exports; results are 16-bit, negative for a failure (see
 * LinkFormat.h and README.md beside this file). One port per process. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TAVRO_EXPORT __attribute__((visibility("default")))

TAVRO_EXPORT int16_t TAVRO_GetVersionNumber(void);
TAVRO_EXPORT int16_t TAVRO_OpenCom(int16_t port);
TAVRO_EXPORT int16_t TAVRO_CloseCom(void);
TAVRO_EXPORT int32_t Get_ErrorNumber(void);
TAVRO_EXPORT int16_t TAVRO_Transmit(int16_t mode, double* values, int32_t* decimals);
/* Of the frame the last TAVRO_Transmit call returned (or gave up): info[0]
 * the time its last byte was read (seconds of CLOCK_MONOTONIC), info[1] the
 * bytes that read brought, info[2] the bytes given up by that call, info[3]
 * the bytes still kept. Fills at most `count` entries; 0 or -30. */
TAVRO_EXPORT int16_t TAVRO_GetFrameInfo(double* info, int32_t count);
TAVRO_EXPORT int16_t CRC(int32_t a, int32_t b);
TAVRO_EXPORT int16_t GetInbuff(int32_t index);
TAVRO_EXPORT int16_t GetOutbuff(int32_t index);
TAVRO_EXPORT int64_t Checksumme(const char* text, int32_t length);
TAVRO_EXPORT int16_t ConvertIntsToFloat(int32_t low, int32_t high, float* out);
TAVRO_EXPORT int16_t ConvertFloatToInts(float value, int32_t* low, int32_t* high);
TAVRO_EXPORT int16_t ConvertIntsToDate(int32_t high, int32_t low, double* date);

#ifdef __cplusplus
}
#endif

#endif
