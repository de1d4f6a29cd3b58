# Writes CHANGELOG.md as a changelog in Debian's format: an entry per
# released version ("## [VERSION] - DATE"; the unreleased changes belong to
# no version yet), its "### Kind" headings as "  Kind:" and its items as "*"
# items, their sub-items as "-", each rewrapped to fit 80 columns.
# Variables: package and maintainer ("Name <address>").

function flush_item(    words, n, i, line, lead, rest) {
  if (item == "") return
  n = split(item, words, " ")
  lead = item_depth == 0 ? "  * " : "    - "
  rest = item_depth == 0 ? "    " : "      "
  line = lead words[1]
  for (i = 2; i <= n; i++) {
    if (length(line) + 1 + length(words[i]) > 79) {
      print line
      line = rest words[i]
    } else {
      line = line " " words[i]
    }
  }
  print line
  item = ""
}

function close_entry(    command, stamp) {
  flush_item()
  if (version == "") return
  command = "date -u -R -d '" date "'"
  if ((command | getline stamp) <= 0) {
    print "CHANGELOG.md: version " version " has no date that date(1) reads" > "/dev/stderr"
    failed = 1
  }
  close(command)
  print ""
  print " -- " maintainer "  " stamp
  version = ""
  entries++
}

/^## \[/ {
  close_entry()
  name = $0
  sub(/^## \[/, "", name)
  sub(/\].*/, "", name)
  if (name == "Unreleased") next
  if (entries > 0) print ""
  version = name
  date = $0
  sub(/^.*\] - /, "", date)
  print package " (" version ") unstable; urgency=medium"
  print ""
  kinds = 0
  next
}
version == "" || /^\[/ { next }
/^### / {
  flush_item()
  if (kinds++ > 0) print ""
  print "  " substr($0, 5) ":"
  next
}
/^- / { flush_item(); item = substr($0, 3); item_depth = 0; next }
/^  - / { flush_item(); item = substr($0, 5); item_depth = 1; next }
/^ +[^ ]/ { text = $0; sub(/^ +/, "", text); item = item " " text; next }
/^$/ { flush_item() }

END {
  close_entry()
  if (entries == 0) {
    print "CHANGELOG.md names no released version" > "/dev/stderr"
    failed = 1
  }
  exit failed
}
