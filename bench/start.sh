# The start of every run of bench/, sourced: bench_start SCRIPT ROUNDS NEEDS...
# checks the rounds asked for (at least 10) and installs from Debian what the
# run needs and the machine lacks: commands, "time" (/usr/bin/time) and
# packages of libraries (lib...).
bench_start() {
  local script=$1 rounds=$2 need
  local missing=()
  shift 2
  if [ "$rounds" -lt 10 ]; then
    echo "$script: at least 10 rounds" >&2
    exit 2
  fi
  for need in "$@"; do
    case $need in
      time) [ -x /usr/bin/time ] || missing+=(time) ;;
      lib*) dpkg -s "$need" >/dev/null 2>&1 || missing+=("$need") ;;
      *) command -v "$need" >/dev/null || missing+=("$need") ;;
    esac
  done
  if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
  fi
}
