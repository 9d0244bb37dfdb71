#!/bin/sh
# The test printer's print command (ippeveprinter -c).  A document of a
# port whose name has "SLOW" in it (the printer names the document after
# the job, "PrnProbe job N on PORT") stays in print while the file
# slow.hold lies in the printer's spool folder, ten seconds at most; every
# other document is done at once.
case "$1" in
*slow*)
    i=0
    while [ -e "$(dirname "$1")/slow.hold" ] && [ $i -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    ;;
esac
exit 0
