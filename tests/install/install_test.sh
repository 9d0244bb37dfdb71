#!/usr/bin/env bash
# install_test.sh CMAKE BUILD_DIR LIBDIR
set -euo pipefail
cmake=$1 build=$2 libdir=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/prnprobe-install-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/first" >/dev/null
# Moved as a whole: nothing may point back at where it was installed.
mv "$work/first" "$work/prefix"
p=$work/prefix
for f in bin/prnprobe bin/vxspl "$libdir/prnprobe/libcalyxkernel.so" "$libdir/prnprobe/libvxwinqt.so" \
         "$libdir/prnprobe/modules/HPPD.PDR" "$libdir/prnprobe/modules/PARALLEL.PDR" \
         "$libdir/prnprobe/modules/VXVPRN.DLL" "$libdir/prnprobe/modules/VXSPL.DLL" \
         share/applications/prnprobe.desktop share/icons/hicolor/scalable/apps/prnprobe.svg \
         share/man/man1/prnprobe.1 share/man/man1/vxspl.1; do
  [ -e "$p/$f" ] || fail "$f is not installed"
done
# Every module the build lays out is installed, and everything installed
# finds the libraries it needs there.
for m in "$build"/modules/*.*; do
  name=$(basename "$m")
  case "$name" in *.cmake) continue ;; esac
  [ -e "$p/$libdir/prnprobe/modules/$name" ] || fail "module $name is not installed"
done
for f in "$p"/bin/* "$p/$libdir"/prnprobe/*.so "$p/$libdir"/prnprobe/modules/*; do
  if ldd "$f" | grep -q 'not found'; then fail "$f misses libraries: $(ldd "$f" | grep 'not found')"; fi
done
# No run path, in the build tree or installed, holds an empty entry: the
# loader would take it for the folder a program is started from.
for f in "$build"/bin/prnprobe "$build"/bin/vxspl "$build"/lib/*.so "$build"/modules/*.* \
         "$p"/bin/* "$p/$libdir"/prnprobe/*.so "$p/$libdir"/prnprobe/modules/*; do
  case "$f" in *.cmake) continue ;; esac
  rp=$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  [ -n "$rp" ] || continue
  case ":$rp:" in *::*) fail "$f has an empty run path entry: '$rp'" ;; esac
done
grep -q '^Exec=prnprobe$' "$p/share/applications/prnprobe.desktop" || fail "the desktop entry does not start prnprobe"
grep -q '^Icon=prnprobe$' "$p/share/applications/prnprobe.desktop" || fail "the desktop entry has not the icon"

# The program does not link the GUI toolkit.
if ldd "$p/bin/prnprobe" | grep -qi qt; then fail "the installed program links Qt"; fi

root=$work/c
cat >"$work/q.pps" <<'PPS'
menu 8335
press 1
wait
expect window "cbNeeded=105"
PPS
out=$(env -u CALYX_LIBPATH "$p/bin/prnprobe" --root "$root" --script "$work/q.pps") || fail "the BIDI query failed: $out"
grep -q '^ok line 4: expect window "cbNeeded=105"$' <<<"$out" || fail "the BIDI query did not answer: $out"
# The modules came from the installed tree.
LD_DEBUG=files env -u CALYX_LIBPATH "$p/bin/prnprobe" --root "$root" --script "$work/q.pps" 2>"$work/ld" >/dev/null
grep -q "file=$p/bin/../$libdir/prnprobe/modules/PARALLEL.PDR" "$work/ld" || fail "PARALLEL.PDR was not loaded from the installed tree"
if grep -q "file=$build" "$work/ld"; then fail "something was loaded from the build tree"; fi

echo "a report" >"$work/report.txt"
id=$(env -u CALYX_LIBPATH "$p/bin/vxspl" --root "$root" submit VXQUEUE1 "$work/report.txt" --hold) || fail "submit failed"
[ "$id" = 1 ] || fail "submit printed '$id'"
env -u CALYX_LIBPATH "$p/bin/vxspl" --root "$root" jobs VXQUEUE1 | grep -q ' held .* report.txt$' || fail "the job is not listed"
env -u CALYX_LIBPATH "$p/bin/vxspl" --root "$root" printer LPT1 set online 0 >/dev/null || fail "printer set failed"
echo "installed tree ran from $p"
