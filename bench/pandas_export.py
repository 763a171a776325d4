#!/usr/bin/python3
"""The same 1 000 000 x 4 values as bench_export, written with pandas
DataFrame.to_csv (TAB, comma as decimal, CR LF, date and time as text);
prints the time of the whole job as a user runs it: the table with its date
and time texts built, then written (the bench also times the process)."""
import sys
import time

import numpy as np
import pandas as pd

n = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
ziel = sys.argv[1] if len(sys.argv) > 1 else "/tmp/export_pandas.csv"
t0 = time.perf_counter()
i = np.arange(n)
start = pd.Timestamp("2025-12-09 06:00:00")
zeit = start + pd.to_timedelta(i * 10, unit="ms")
df = pd.DataFrame({"nr": i + 1, "Date": zeit.strftime("%d %b %Y"), "Time": zeit.strftime("%H:%M:%S.%f").str[:-3]})
for c in range(4):
    df["Value %d" % (c + 1)] = np.round((1013.25 + np.sin(i * 1e-3) + c) * 10) / 10
df.to_csv(ziel, sep="\t", decimal=",", lineterminator="\r\n", index=False)
print("pandas_job_s=%.3f records=%d" % (time.perf_counter() - t0, n))
