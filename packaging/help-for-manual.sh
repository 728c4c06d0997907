#!/bin/sh
# Runs a program for help2man: with --help among the arguments, its help with the usage line's
# continuation lines (indented, beginning with "[") joined to the usage line, since help2man
# sets them apart as an indented paragraph of their own; otherwise the program as it is.
#   help-for-manual.sh PROGRAM [ARGUMENT...]
for argument in "$@"; do
  if [ "$argument" = "--help" ]; then
    "$@" | awk 'NR == 1 { usage = $0; next }
                usage != "" && /^ +\[/ { sub(/^ +/, " "); usage = usage $0; next }
                usage != "" { print usage; usage = "" }
                { print }
                END { if (usage != "") print usage }'
    exit 0
  fi
done
exec "$@"
