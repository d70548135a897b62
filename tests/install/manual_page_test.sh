#!/usr/bin/env bash
# Checks a manual page: groff finds nothing to warn of, the sections are the
# usual ones in order, and .TH names VERSION and the DATE.
# Usage: manual_page_test.sh PAGE VERSION DATE
#   DATE is YYYY-MM-DD, or a file: the page is dated the day in UTC on which
#   that file was written, or SOURCE_DATE_EPOCH's day when that is set, as
#   for the build that wrote the file.
set -uo pipefail
page=$1 version=$2 date=$3
if [ -e "$date" ]; then
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
  else
    date=$(date -u -r "$date" +%Y-%m-%d)
  fi
fi
[ -s "$page" ] || { echo "no manual page at $page" >&2; exit 1; }
lint=$(groff -man -ww -z "$page" 2>&1)
[ -z "$lint" ] || { echo "groff: $lint" >&2; exit 1; }
sections=$(sed -n 's/^\.SH //p' "$page" | tr -d '"' | paste -sd,)
[ "$sections" = "NAME,SYNOPSIS,DESCRIPTION,OUTPUT,EXIT STATUS,VERSION" ] ||
  { echo "the manual page's sections: $sections" >&2; exit 1; }
title=".TH LISTPRIORITYQUEUE 1 $date \"ListPriorityQueue $version\" \"User Commands\""
[ "$(grep '^\.TH' "$page")" = "$title" ] ||
  { printf 'expected: %s\nfound:    %s\n' "$title" "$(grep '^\.TH' "$page")" >&2; exit 1; }
