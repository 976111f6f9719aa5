#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Unpacks a gzip-compressed tar archive that came from the network into one
// folder, and nowhere else: every entry is checked before anything of it is
// written. Refused: absolute names, names with "..", symbolic links whose
// target is absolute or leaves the folder, hard links, devices, FIFOs and
// sockets, set-user-ID and set-group-ID files, file capabilities, and more
// entries or bytes than the limits allow. Owners, extended attributes and
// ACLs are never restored; group and other write permission is dropped.
namespace TarExtract {

struct Limits {
    std::uint64_t maxEntries = 50'000;
    std::uint64_t maxBytes = std::uint64_t(2) << 30; // of file contents, unpacked
};

// Empty when every entry was written into the existing folder `destination`;
// otherwise what was wrong, in English for the log. After a refusal the
// folder may hold the entries before the bad one: the caller removes it.
std::optional<std::string> extract(const std::string& archive, const std::string& destination,
                                   const Limits& limits = {});

// The entry name without "." components and slashes at either end; none when
// it is absolute or has a ".." component. Empty for the archive's top folder.
std::optional<std::string> relativeName(const std::string& name);

// Whether a symbolic link named `link` (a relative name as above) with this
// target points at something inside the folder: a relative target whose ".."
// components all come first and climb no higher than the folder.
bool linkStaysInside(const std::string& link, const std::string& target);

} // namespace TarExtract
