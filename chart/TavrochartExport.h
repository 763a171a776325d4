#pragma once
// Symbols the chart library offers; everything else stays inside it.
#if defined(TAVROCHART_BUILD)
#define TAVROCHART_EXPORT __attribute__((visibility("default")))
#else
#define TAVROCHART_EXPORT
#endif
