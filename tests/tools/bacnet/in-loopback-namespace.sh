#!/bin/sh
# Runs a command in a network namespace of its own that holds only the loopback interface,
# so that nothing it sends can leave the machine whatever a library does. Exit 77 (a skip
# for CTest) where no such namespace can be made.
if ! unshare -n true 2>/dev/null; then
  echo "no network namespace can be made here (unshare -n needs root or user namespaces)"
  exit 77
fi
exec unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$@"
