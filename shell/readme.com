#!/bin/sh
# Shows the help text that stands beside this viewer in the user's pager.
dir=$(dirname "$0")
exec ${PAGER:-more} "$dir/shelp.txt"
