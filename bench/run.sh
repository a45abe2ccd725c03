#!/usr/bin/env bash
# Runs a benchmark program and prints each operation's median beside its baseline's, as a ratio.
# usage: bench/run.sh BUILD_DIR [bench_records|bench_printing|bench_master|bench_views|
#        bench_notescreen|bench_startup|bench_csv|bench_server] [extra benchmark flags]
set -euo pipefail
build=${1:-build}
prog=${2:-bench_records}
shift $(( $# < 2 ? $# : 2 ))
out=$(mktemp)
"$build/bench/$prog" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=json --benchmark_out="$out" \
  --benchmark_out_format=json "$@" >/dev/null
python3 - "$out" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
med = {}
counters = {}
for b in data["benchmarks"]:
    name = b["run_name"].split("/iterations")[0].split("/manual_time")[0]
    if b.get("aggregate_name") not in ("median", None):
        continue
    if b.get("run_type") == "aggregate" or name not in med:
        med[name] = (b["real_time"], b["time_unit"])
    for k in ("peak_rss_MB", "pages"):
        if k in b:
            counters.setdefault(name, {})[k] = b[k]
# Each operation beside its baseline: BM_X/arg against the baseline named here, at the same
# argument unless one is given.
pairs = {
    "BM_KivoraBangoCheck": "BM_Raw_BangoCheck", "BM_SearchRs": "BM_Raw_Search",
    "BM_SaveRs": "BM_Raw_Save", "BM_EditRs": "BM_Raw_Edit", "BM_DeleteRs": "BM_Raw_Delete",
    "BM_HenkoJ": "BM_Raw_SettleUpdate",
    "BM_NoteBookPdf": "BM_Raw_PdfLines",
    "BM_BankListFill": "BM_Raw_BankRows", "BM_CategoryListFill": "BM_Raw_CategoryRows",
    "BM_DeleteNotice": "BM_Raw_NoteCount",
    "BM_SearchListShow": "BM_Raw_SupplierRows", "BM_SearchListShowChanged": "BM_Raw_SupplierRows",
    "BM_ExplorerList": "BM_Raw_ExplorerList", "BM_ExplorerListInView": "BM_Raw_ExplorerList",
    "BM_ExplorerListSorted": "BM_ExplorerList/100000",
    "BM_ExplorerKinds": "BM_Raw_ExplorerNotesView", "BM_ExplorerDensai": "BM_Raw_ExplorerKindCode",
    "BM_ExplorerOpen": "BM_Raw_TreeGroup", "BM_ExplorerPage": "BM_Raw_ExplorerPage", "BM_CrossTable": "BM_Raw_CrossGroup",
    "BM_ScreenRegister": "BM_RecordsRegister", "BM_ScreenCallUp": "BM_RecordsCallUp",
    "BM_ScreenCorrect": "BM_RecordsCorrect", "BM_ScreenDelete": "BM_RecordsDelete",
    "BM_StartupToMenu": "BM_Raw_StartupUpdate",
    "BM_StartupToMenuLaterInDay": "BM_Raw_StartupUpdate",
    "BM_FirstPage": "BM_OnePage/1000",
    "BM_ExplorerCsv": "BM_Raw_SqliteCsv",
    "BM_StampDutyFirstPage": "BM_FirstPage", "BM_ClearingFirstPage": "BM_FirstPage",
    "BM_Server_SearchRs": "BM_Server_Raw_Search", "BM_Server_SaveRs": "BM_Server_Raw_Save",
    "BM_Server_EditRsJ": "BM_Server_Raw_EditState",
    "BM_Server_Settlement": "BM_Server_Raw_Settlement",
    "BM_Server_FirstPage": "BM_Embedded_FirstPage",
}
print(f"{'operation':34} {'time':>12} {'baseline':>12} {'ratio':>7}")
def key(n):
    op, _, arg = n.partition("/")
    return (op, int(arg) if arg.isdigit() else 0)
for name, (t, unit) in sorted(med.items(), key=lambda kv: key(kv[0])):
    op, _, arg = name.partition("/")
    extra = "".join(f"  {k}={v:.1f}" for k, v in counters.get(name, {}).items())
    base = pairs.get(op)
    if base is None:
        if not op.startswith(("BM_Raw_", "BM_Records")):
            print(f"{name:34} {t:10.1f}{unit:>2}{extra}")
        continue
    b = med.get(base if "/" in base else f"{base}/{arg}")
    if b:
        print(f"{name:34} {t:10.1f}{unit:>2} {b[0]:10.1f}{b[1]:>2} {t / b[0]:7.2f}{extra}")
# Growth from the smaller to the larger size of one operation (10x notes: linear near 10,
# flat near 1).
sizes = {}
for name, (t, _) in med.items():
    op, _, arg = name.partition("/")
    if arg.isdigit():
        sizes.setdefault(op, []).append((int(arg), t, counters.get(name, {}).get("peak_rss_MB")))
for op, runs in sorted(sizes.items()):
    runs.sort()
    # Only book sizes (10x apart or more), not other kinds of argument.
    if len(runs) < 2 or op.startswith("BM_Raw_") or runs[-1][0] < 10 * max(runs[0][0], 1):
        continue
    (n0, t0, m0), (n1, t1, m1) = runs[0], runs[-1]
    line = f"{op:26} {n1}/{n0}: time x{t1 / t0:.2f}"
    if m0 and m1:
        line += f", peak memory x{m1 / m0:.2f}"
    print(line)
PY
rm -f "$out"
