#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_deps
build build/normal none gcc g++

exec "$ROOT/build/normal/app/ostrel-helm" "$@"
