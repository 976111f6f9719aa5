// Makes what the updater trusts: key pairs, signed update envelopes, and the
// tarball of an installed copy that an envelope names. Usage: see usage().
#include "data/SafeJSON.h"
#include "platform/Crypto.h"
#include "platform/Subprocess.h"
#include "update/AppUpdate.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Returns 2 where fail returns 1, so a calling script can tell a wrong command line from an
// operation that did not succeed.
int usage() {
    std::cerr << "usage: tarvelo-sign-update keygen SECRET_KEY_FILE\n"
                 "         writes a new secret key (mode 600, never over an existing file) and prints\n"
                 "         its public key, the text for -DTARVELO_UPDATE_PUBLIC_KEY_B64\n"
                 "       tarvelo-sign-update public-key SECRET_KEY_FILE\n"
                 "       tarvelo-sign-update manifest --version V --url URL --archive FILE [--notes TEXT]\n"
                 "         prints a manifest for the archive, with its SHA-256 and size\n"
                 "       tarvelo-sign-update sign SECRET_KEY_FILE MANIFEST_FILE\n"
                 "         prints the signed envelope to publish as updates/tarvelo-linux.json\n"
                 "       tarvelo-sign-update canonical [JSON_FILE]\n"
                 "         prints the bytes a signature covers (standard input without a file)\n"
                 "       tarvelo-sign-update pack PREFIX ARCHIVE\n"
                 "         writes the gzip tarball of an installed copy (PREFIX holds bin/tarvelo); the\n"
                 "         program goes in without its debugging information (strip, or $STRIP)\n";
    return 2;
}

int fail(const std::string& message) {
    std::cerr << "tarvelo-sign-update: " << message << '\n';
    return 1;
}

// Reads the whole input as raw bytes, with - standing for standard input. None means the file
// could not be opened, while an empty file gives an empty string.
std::optional<std::string> readAll(const std::string& path) {
    if (path == "-") {
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives the decoded key bytes, or none alike for an unreadable file, text that is not base64 and a
// key of the wrong length. publicKeyOf cuts at a fixed offset and relies on the length having been
// checked here.
std::optional<std::string> readSecretKey(const std::string& path) {
    auto text = readAll(path);
    if (!text)
        return std::nullopt;
    // keygen ends its file with a newline, which has to go before decoding. The cast matters
    // because isspace is undefined for a negative char.
    while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back())))
        text->pop_back();
    auto key = Crypto::base64Decode(*text);
    if (!key || key->size() != Crypto::secretKeyBytes)
        return std::nullopt;
    return key;
}

std::string publicKeyOf(const std::string& secretKey) {
    // The secret key is the seed followed by the public key.
    return Crypto::base64Encode(secretKey.substr(Crypto::secretKeyBytes - Crypto::publicKeyBytes));
}

// The public key is printed last, after the secret was written and the file closed without an
// error, so a failed run prints no key whose other half was lost.
int keygen(const std::string& path) {
    const Crypto::KeyPair pair = Crypto::newKeyPair();
    // O_EXCL makes open fail when the path exists, so a key in use is not overwritten, and mode
    // 0600 applies from the file's creation instead of being set afterwards.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(path + ": " + std::strerror(errno));
    const std::string text = Crypto::base64Encode(pair.secretKey) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close comes first in the condition so that the descriptor is released even after a short
    // write. Its own result counts too, since some file systems report a write error only there.
    if (::close(fd) != 0 || !written)
        return fail(path + ": could not be written");
    std::cout << Crypto::base64Encode(pair.publicKey) << '\n';
    return 0;
}

std::optional<nlohmann::json> readJson(const std::string& path) {
    const auto text = readAll(path);
    if (!text)
        return std::nullopt;
    // The program reads envelopes with this parser too: what it refuses is never signed.
    return SafeJSON::parse(*text);
}

// Options come in name and value pairs, and a repeated one takes the last value. Hash and size are
// taken from one read of the archive, so they describe the same bytes.
int manifest(const std::vector<std::string>& args) {
    std::optional<std::string> version, url, archive, notes;
    // Stops before a lone last argument, which the parity test below then refuses: with --version
    // 2 --url the loop ends at i = 2, because 3 < 3 is false, and 3 % 2 leads to the usage text.
    for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
        const std::string& name = args[i];
        if (name == "--version")
            version = args[i + 1];
        else if (name == "--url")
            url = args[i + 1];
        else if (name == "--archive")
            archive = args[i + 1];
        else if (name == "--notes")
            notes = args[i + 1];
        else
            return usage();
    }
    if (args.size() % 2 != 0 || !version || !url || !archive)
        return usage();
    const auto bytes = readAll(*archive);
    if (!bytes)
        return fail(*archive + ": cannot be read");
    nlohmann::json out{{"version", *version},
                       {"url", *url},
                       {"sha256", Crypto::sha256Hex(*bytes)},
                       {"size", static_cast<std::int64_t>(bytes->size())}};
    if (notes)
        out["notes"] = *notes;
    std::cout << out.dump(2) << '\n';
    return 0;
}

int sign(const std::string& keyPath, const std::string& manifestPath) {
    const auto key = readSecretKey(keyPath);
    if (!key)
        return fail(keyPath + ": not a secret key made by keygen");
    const auto manifest = readJson(manifestPath);
    if (!manifest || !manifest->is_object())
        return fail(manifestPath + ": not a JSON object");
    // The parsed Info serves only as a check. What goes on to canonical and into the envelope is
    // the whole JSON object, with any further fields it has.
    if (!AppUpdate::Info::from(*manifest))
        return fail(manifestPath + ": a manifest needs \"version\" and \"url\" texts");
    // canonical gets the parsed value, not the file's text, so the layout of the manifest file and
    // the indentation that dump adds to the envelope play no part in the signature.
    const std::string signature = Crypto::base64Encode(Crypto::sign(AppUpdate::canonical(*manifest), *key));
    std::cout << nlohmann::json{{"manifest", *manifest}, {"signature", signature}}.dump(2) << '\n';
    return 0;
}

int canonical(const std::string& path) {
    const auto value = readJson(path);
    if (!value)
        return fail(path + ": not JSON");
    // No newline is added: the output has to match the signed bytes exactly, and one more byte
    // would make a signature check over it fail.
    std::cout << AppUpdate::canonical(*value) << std::flush;
    return 0;
}

// The program as a shell would find it: a path as it stands, a bare name in PATH.
std::optional<std::string> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string_view rest = path && *path ? path : "/usr/bin:/bin";
    // The end is tested after the candidate so that the last entry is tried too: /usr/bin:/bin
    // gives /usr/bin/strip, then rest becomes /bin, which has no colon and makes the last round.
    // An empty entry means the current directory.
    for (;;) {
        const auto colon = rest.find(':');
        const std::string dir(rest.substr(0, colon));
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// The program's bytes without symbols and debugging information, as
// cmake --install --strip leaves it: an update downloads a few megabytes, not
// a hundred and more. Its dynamic symbols stay (the crash log names functions
// by them). None, with the reason in `why`, when strip cannot do it.
std::optional<std::string> strippedProgram(const fs::path& program, std::string& why) {
    const char* named = std::getenv("STRIP");
    const std::string tool = named && *named ? named : "strip";
    const auto strip = findProgram(tool);
    if (!strip) {
        why = tool + " was not found (binutils); it takes the debugging information out of the program";
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path scratch = fs::temp_directory_path(ec) / ("tarvelo-pack-" + std::to_string(::getpid()));
    // The output goes to the scratch file, so the installed program itself stays unstripped. The
    // process number in the name keeps two packs running at the same time apart.
    const int status = Subprocess::run(*strip, {"-o", scratch.string(), program.string()}, 300);
    auto bytes = status == 0 ? readAll(scratch.string()) : std::nullopt;
    fs::remove(scratch, ec);
    // Status 0 in this message means that strip finished but its output could not be read back.
    if (!bytes)
        why = *strip + " could not strip " + program.string() + " (status " + std::to_string(status) + ")";
    return bytes;
}

int pack(const std::string& prefix, const std::string& archivePath) {
    // Finding a copy is not enough: what findPrefix returns must equal the given prefix, so a path
    // from which it arrives at some other folder is refused.
    if (!AppUpdate::findPrefix(prefix) || *AppUpdate::findPrefix(prefix) != prefix)
        return fail(prefix + ": no bin/tarvelo in it");
    const fs::path program = fs::path(prefix) / "bin" / "tarvelo";
    // Before the archive is opened: a program that cannot be stripped leaves no half-written archive.
    std::string why;
    const auto programBytes = strippedProgram(program, why);
    if (!programBytes)
        return fail(why);
    std::vector<fs::path> entries;
    std::error_code ec;
    // Links to folders are listed but not followed, the iterator's default. A failed step sets ec
    // and ends the loop, and the test after it turns a partial listing into an error instead of an
    // incomplete archive.
    for (fs::recursive_directory_iterator it(prefix, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        return fail(prefix + ": " + ec.message());
    // Directory order depends on the file system, so sorting makes it repeatable. It also puts a
    // folder before its contents, as bin sorts before bin/tarvelo.
    std::sort(entries.begin(), entries.end());

    std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(out.get());
    archive_write_add_filter_gzip(out.get());
    if (archive_write_open_filename(out.get(), archivePath.c_str()) != ARCHIVE_OK)
        return fail(archivePath + ": " + archive_error_string(out.get()));
    for (const fs::path& path : entries) {
        struct stat st {};
        // lstat, not stat, so that a link is seen as a link and takes its own branch below.
        if (::lstat(path.c_str(), &st) != 0)
            return fail(path.string() + ": " + std::strerror(errno));
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            archive_entry_free);
        archive_entry_set_pathname(entry.get(), fs::relative(path, prefix).c_str());
        archive_entry_set_mtime(entry.get(), st.st_mtime, 0);
        std::string contents;
        if (S_ISDIR(st.st_mode)) {
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
        } else if (S_ISLNK(st.st_mode)) {
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink(entry.get(), fs::read_symlink(path).c_str());
        } else if (S_ISREG(st.st_mode)) {
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            // Keeps only whether the owner may execute the file, so the packer's umask does not
            // reach the archive: 0700 becomes 0755 and 0664 becomes 0644.
            archive_entry_set_perm(entry.get(), (st.st_mode & S_IXUSR) ? 0755 : 0644);
            const auto bytes = path == program ? programBytes : readAll(path.string());
            if (!bytes)
                return fail(path.string() + ": cannot be read");
            contents = *bytes;
            // The tar header carries the size, so it has to be set before archive_write_header and
            // match the data written after it.
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(contents.size()));
        } else {
            return fail(path.string() + ": neither a file, a folder nor a link");
        }
        if (archive_write_header(out.get(), entry.get()) != ARCHIVE_OK ||
            (!contents.empty() && archive_write_data(out.get(), contents.data(), contents.size()) < 0))
            return fail(archivePath + ": " + archive_error_string(out.get()));
    }
    // Closed by hand because the last compressed data is written here and can still fail; the
    // deleter would discard that result.
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return fail(archivePath + ": " + archive_error_string(out.get()));
    return 0;
}

} // namespace

// A known command with the wrong number of arguments matches no branch and ends at the usage text.
// manifest is passed whatever it got, as it checks its own arguments.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage();
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "keygen" && rest.size() == 1)
        return keygen(rest[0]);
    if (command == "public-key" && rest.size() == 1) {
        const auto key = readSecretKey(rest[0]);
        if (!key)
            return fail(rest[0] + ": not a secret key made by keygen");
        std::cout << publicKeyOf(*key) << '\n';
        return 0;
    }
    if (command == "manifest")
        return manifest(rest);
    if (command == "sign" && rest.size() == 2)
        return sign(rest[0], rest[1]);
    if (command == "canonical" && rest.size() <= 1)
        return canonical(rest.empty() ? "-" : rest[0]);
    if (command == "pack" && rest.size() == 2)
        return pack(rest[0], rest[1]);
    return usage();
}
