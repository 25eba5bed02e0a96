#!/usr/bin/env bash
# The page's program is linked with the C library's integer-only snprintf
# (web/IntegerPrintf.cpp): a floating-point conversion in any of its
# sources would stop the page there.  No format string of the core, the
# page's host or the page's own program parts holds one.
set -u
src=${2:?source folder}
cd "$src" || exit 1
# A conversion: %, flags, width, precision, a length, then f, e, g or a (a
# "%%" is no conversion); comments left out.
hits=$(grep -nHP '^(?!\s*//).*"[^"]*(?<!%)%[-+ #0]*[0-9*]*(\.[0-9*]+)?[lL]?[fFeEgGaA]' \
  editor/*.cpp mouse/*.cpp trackfile/*.cpp machine/*.cpp system/*.cpp events/*.cpp link/*.cpp \
  hosts/WebHost.cpp hosts/Frame.cpp web/Inspect.cpp web/LinkWeb.cpp 2>/dev/null)
if [ -n "$hits" ]; then
  echo "a floating-point conversion in the page's program:"
  echo "$hits"
  echo "0 passed, 1 failed"
  exit 1
fi
echo "1 passed, 0 failed"
