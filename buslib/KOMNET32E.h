#ifndef KOMNET32E_H
#define KOMNET32E_H
/* Instrument bus library: plain C exports. Every function returns a 16-bit
 * result, negative for a failure (see Ergebnisse.h and PROTOCOL.md). Text
 * functions fill a caller's buffer of 256 bytes with a zero-terminated
 * UTF-8 text. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KN_EXPORT __attribute__((visibility("default")))

KN_EXPORT int16_t KNOpenCom(int16_t port, int32_t baud, int16_t mode);
KN_EXPORT int16_t KNCloseCom(void);
KN_EXPORT int16_t KNTransmit(int16_t address, int16_t function, int16_t* flags, double* value, int32_t* number);
KN_EXPORT int16_t GetUnit(int16_t code, char* text);
KN_EXPORT int16_t GetMeasurement(int16_t code, char* text);
KN_EXPORT int16_t GetErrorMessageRet(int16_t result, char* text);
KN_EXPORT int16_t GetErrorMessageFL(double value, char* text);
KN_EXPORT int16_t GetType(int32_t id, char* text);
KN_EXPORT int16_t GetVersionNumber(void);
KN_EXPORT int16_t SearchForComPorts(int16_t* ports, int16_t* count);
KN_EXPORT int16_t SetAdditionalDelay(int16_t ms);

#ifdef __cplusplus
}
#endif

#endif
