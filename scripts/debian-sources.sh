# Sourced by the scripts that build a library for Windows from Debian's own source package: a
# source list of their own, in the cache, with a deb-src entry for each suite and mirror the
# machine's apt already uses, so that the system's apt sources stay untouched.
#   debian_sources CACHE      sets apt_dir and apt_options (for apt-get and apt-cache)
#   source_version PACKAGE    prints the newest version of the source package, or fails saying so

debian_sources() {
  apt_dir="$1/apt"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial"
  # Each suite of the machine's own apt configuration, as apt itself reads it.
  apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    sort -u | awk '{ print "deb-src " $1 " " $2 " " $3 }' >"$apt_dir/sources.list"
  apt_options=(
    -o Dir::Etc::SourceList="$apt_dir/sources.list"
    -o Dir::Etc::SourceParts="$apt_dir/parts"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
  )
}

newest_source_version() {
  apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null |
    awk -v package="$1" '/^Package:/ { named = ($2 == package) } named && /^Version:/ { print $2 }' |
    sort -V | tail -n 1 || true
}

source_version() {
  local version
  version=$(newest_source_version "$1")
  if [ -z "$version" ]; then
    apt-get "${apt_options[@]}" update -qq >&2
    version=$(newest_source_version "$1")
  fi
  [ -n "$version" ] || { echo "$(basename "$0"): no source package $1 in $apt_dir/sources.list" >&2; return 1; }
  echo "$version"
}
