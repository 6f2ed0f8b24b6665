# Sourced by the benchmark scripts: the cores of a list one by one ("0-3,8" -> 0 1 2 3 8) in
# core_list, first_cores N, the first N of them as taskset takes them, and median, the middle of
# the numbers on standard input.
read_cores() {
  core_list=()
  local ranges r
  IFS=, read -ra ranges <<<"$1"
  for r in "${ranges[@]}"; do
    if [[ $r == *-* ]]; then core_list+=($(seq "${r%-*}" "${r#*-}")); else core_list+=("$r"); fi
  done
}
first_cores() { local IFS=,; echo "${core_list[*]:0:$1}"; }
median() { sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
