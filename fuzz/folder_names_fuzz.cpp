// A folder's DOS names against arbitrary host names: the input is the names, each ended
// by a '/' (a byte no host name holds). Every name is shown once or counted as one that
// cannot be, hidden names aside; each DOS name is a valid 8.3 name held once, and a
// host name that fits keeps it unless a twin before it in byte order has; and the
// order the host gives the names in changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/names.h"

namespace {

namespace dos = machine::dos;

constexpr size_t NAMES_MAX = 512;

void check(bool holds) {
  if (!holds) std::abort();
}

std::map<std::string, std::string> by_host(const dos::FolderNames& names) {
  std::map<std::string, std::string> mapped;
  for (const dos::HostName& name : names.names) mapped[name.host] = name.dos;
  return mapped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::set<std::string> distinct;
  for (size_t at = 0; at < input.size() && distinct.size() < NAMES_MAX;) {
    size_t end = input.find('/', at);
    if (end == std::string_view::npos) break;
    distinct.insert(std::string(input.substr(at, end - at)));
    at = end + 1;
  }
  std::vector<std::string> hosts(distinct.begin(), distinct.end());
  dos::FolderNames names = dos::folder_names(hosts);

  size_t hidden = std::count_if(hosts.begin(), hosts.end(), [](const std::string& h) { return h.empty() || h[0] == '.'; });
  check(names.names.size() + names.unshown + hidden == hosts.size());
  std::set<std::string> kept_fitting;  // the DOS names that host names keep as they fit
  for (size_t i = 0; i < names.names.size(); ++i) {
    const dos::HostName& name = names.names[i];
    check(i == 0 || names.names[i - 1].dos < name.dos);
    check(name.dos.size() <= dos::DOS_NAME_BYTES && dos::to_fcb(name.dos, false).has_value());
    check(dos::text_of(dos::key_of(name.dos)) == name.dos);
    check(hosts.at(name.place) == name.host);
    std::optional<std::string> fits = dos::dos_name_of(name.host);
    if (fits && *fits == name.dos) kept_fitting.insert(name.dos);
  }
  // The first host name in byte order that fits as a DOS name keeps it (hosts are in
  // byte order here).
  std::map<std::string, std::string> mapped = by_host(names);
  std::set<std::string> claimed;
  for (const std::string& host : hosts) {
    if (host.empty() || host[0] == '.') continue;
    std::optional<std::string> fits = dos::dos_name_of(host);
    if (!fits || !claimed.insert(*fits).second) continue;
    check(mapped.at(host) == *fits);
  }
  check(claimed == kept_fitting);

  std::vector<std::string> reversed(hosts.rbegin(), hosts.rend());
  check(by_host(dos::folder_names(reversed)) == mapped);
  return 0;
}
