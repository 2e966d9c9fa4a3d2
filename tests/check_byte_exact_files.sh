#!/usr/bin/env bash
# Fails when git could rewrite a file that the game or its tests read byte for byte:
# the stage files with their CR LF line ends, the pictures and sounds, the fuzz
# corpora, the test fixtures and the expected state dumps and pictures. Each must
# have git's "text" attribute unset, so that no checkout (core.autocrlf, core.eol)
# and no commit converts its line ends. Skips when the source is not a git checkout.
#   check_byte_exact_files.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
folders=(media fuzz/corpus tests/fixtures tests/whole/expected)
skip=77

if [ ! -e "$source_dir/.git" ]; then
  echo "skipped: $source_dir is not a git checkout, so git rewrites none of its files"
  exit $skip
fi
if ! command -v git >/dev/null; then
  echo "skipped: git is not installed to ask for the attributes of $source_dir"
  exit $skip
fi

git_in() { git -C "$source_dir" "$@"; }
checked=0
unprotected=()
while IFS= read -r -d '' path && IFS= read -r -d '' _ && IFS= read -r -d '' value; do
  checked=$((checked + 1))
  [ "$value" = unset ] || unprotected+=("$path (text: $value)")
done < <(git_in ls-files -z -- "${folders[@]}" | git_in check-attr -z --stdin text)

if [ "$checked" -eq 0 ]; then
  echo "git lists no files under ${folders[*]} in $source_dir" >&2
  exit 1
fi
if [ ${#unprotected[@]} -ne 0 ]; then
  echo "git may convert the line ends of ${#unprotected[@]} files read byte for byte;" \
    "give them the attribute -text in .gitattributes:" >&2
  printf '  %s\n' "${unprotected[@]}" >&2
  exit 1
fi
echo "all $checked files under ${folders[*]} are kept byte for byte"
