# shellcheck shell=bash disable=SC2034
# Sourced by the scripts that build Quorvel: what the build needs from
# Debian 12, and how a script installs what is missing.

# What compiling the program needs: CMake and Ninja, GCC (whose C++ library
# clang uses too), Qt 6 and giflib; libjemalloc-dev is the allocator the
# program is linked with.
build_packages=(cmake ninja-build g++ qt6-base-dev libgif-dev libjemalloc-dev)
# What the program needs as it runs: Qt's TIFF reader and writer, and the
# fonts that stand in for those drawings name (fonts-dejavu-core draws
# Verdana, fonts-wine the symbol fonts).
program_packages=(qt6-image-formats-plugins fonts-liberation2 fonts-dejavu-core fonts-wine)

# install_missing PACKAGE...
# Installs those of the packages that are not installed: as root directly,
# otherwise with sudo (asking for the user's password only where sudo wants
# one). Where they cannot be installed (no sudo, or sudo refuses this user)
# it names them and the one command to run as root, and exits with status 1.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0

  local sudo="" why="" updated=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      why="sudo is not installed"
    else
      echo "Installing the missing packages with sudo: ${missing[*]}" >&2
      # First without a password: a user whose rule for apt-get needs none
      # installs with no terminal at all (over ssh, in a CI job). sudo ends
      # with status 1 where it wants a password or refuses; apt-get's own
      # failures are status 100.
      local rc=0 err
      err=$(sudo -n apt-get update -qq 2>&1 >/dev/null) || rc=$?
      if [ $rc -eq 0 ]; then
        sudo="sudo -n"; updated=1
      elif [ $rc -ne 1 ]; then
        printf '%s\n' "$err" >&2
        echo "$0: apt-get update failed (status $rc)" >&2
        exit 1
      # Asks for the password where sudo wants one, and fails for a user
      # who may not use sudo: tell such a user what to do instead.
      elif sudo -v; then sudo="sudo"
      else why="sudo would not install them for $(id -un) (it says why above)"
      fi
    fi
  fi
  if [ -n "$why" ]; then
    cat >&2 <<EOF

$0: these Debian packages are missing, and $why:
  ${missing[*]}
Install them as root with this command (su asks for root's password), then run $0 again:
  su - -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'
EOF
    exit 1
  fi
  [ -n "$updated" ] || $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
