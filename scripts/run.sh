#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps
build build/normal none gcc g++

if [ -x "$ROOT/build/normal/app/ostrel-helm" ]; then
  exec "$ROOT/build/normal/app/ostrel-helm" "$@"
fi
echo "Built the libraries and tests. The program itself (the main window) is not written yet, so there is nothing to start."
