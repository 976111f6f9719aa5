#!/usr/bin/env python3
"""The updater's command-line modes and signing tool, as a user or a release script runs them.

Usage: update_cli_check.py TEST_BUILD SIGN_TOOL NORMAL_BUILD

 - the signing tool's canonical bytes equal json.dumps(sort_keys=True, separators=(',', ':'),
   ensure_ascii=True) on a table of awkward manifests;
 - --verify-manifest on envelopes signed with a fresh test key: its three lines and exit codes;
 - --check-updates against a mock update host on 127.0.0.1: its four lines and exit codes;
 - the program users run ignores the test settings and never fetches plain HTTP;
 - pack puts the program into an update tarball without its debugging information.
Standard library only.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mock_update_server  # noqa: E402

TEST_BUILD, TOOL, NORMAL_BUILD = sys.argv[1:4]
failures = []


def check(name, ok, detail=""):
    print(("ok    " if ok else "FAIL  ") + name + ("" if ok else "  " + detail))
    if not ok:
        failures.append(name)


def run(args, env=None, stdin=None):
    full = dict(os.environ)
    full.update(env or {})
    p = subprocess.run(args, capture_output=True, env=full, input=stdin, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace")


work = tempfile.mkdtemp(prefix="tarvelo-update-cli-")


def path(name):
    return os.path.join(work, name)


def write(name, data):
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path(name), mode) as f:
        f.write(data)
    return path(name)


# --- Canonical bytes against an independent implementation -----------------------------------
AWKWARD = [
    {},
    {"b": 1, "a": "x", "ab": [], "": None},
    {"notes": "No\u00eb \u00e9t\u00e9 \u4e2d\u6587 \U0001F600 end"},
    {"url": "https://updates.example.org/a/b/c.tar.gz?x=1&y=2"},
    {"text": "tab\tnew\nline\rret\bback\fform \"quoted\" back\\slash \u0001\u001f\u007f\u0080"},
    {"nested": {"z": [1, [2, [3, {"y": True, "x": False}]], None], "a": {"c": {}, "b": []}}},
    {"\uff5e": 1, "\U0001F600": 2, "a": 3, "A": 4, "_": 5, "\u00e9": 6},
    {"size": 1, "neg": -42, "big": 9007199254740993, "zero": 0, "max": 9223372036854775807},
    {"f": 1.0, "g": 0.5, "h": 2.25, "i": -0.0, "j": 1e16, "k": 1e15, "l": 0.0001, "m": 1e-05,
     "n": 123456.789, "o": 1.5e-07, "p": 1e100, "q": 0.1, "r": 3.141592653589793},
    {"list": ["", " ", "\u2028\u2029", "\ud7ff\ue000\uffff"]},
]
for i, manifest in enumerate(AWKWARD):
    source = write(f"awkward-{i}.json", json.dumps(manifest, ensure_ascii=False, indent=1))
    code, got = run([TOOL, "canonical", source])
    want = json.dumps(manifest, sort_keys=True, separators=(",", ":"), ensure_ascii=True)
    check(f"canonical bytes of awkward manifest {i} match json.dumps", code == 0 and got == want,
          f"got {got!r}, want {want!r}")
# Text as another program wrote it: spacing, key order and escapes of its own.
code, got = run([TOOL, "canonical"], stdin=b'{ "b" : [ true , null , 1 ] , "a" : "\\u00e9\\/" }')
check("canonical bytes ignore the writer's layout", got == '{"a":"\\u00e9/","b":[true,null,1]}', got)


# --- Signed envelopes --------------------------------------------------------------------------
def keygen(name):
    code, out = run([TOOL, "keygen", path(name)])
    assert code == 0, out
    return out.strip()


def sign(key, manifest, name):
    code, out = run([TOOL, "sign", path(key), write(name + ".manifest.json", json.dumps(manifest))])
    assert code == 0, out
    return write(name, out)


key = keygen("key")
other = keygen("other-key")
keys = {"TARVELO_TEST_UPDATE_KEYS": key}

code, _ = run([TOOL, "keygen", path("key")])
check("keygen never writes over a key", code != 0)
check("the secret key is private", oct(os.stat(path("key")).st_mode & 0o777) == "0o600")
code, out = run([TOOL, "public-key", path("key")])
check("public-key gives keygen's key back", out.strip() == key, out)

same = sign("key", {"version": "1.2.0", "url": "https://example.org/t.tar.gz", "notes": "Bugs fixed"}, "same.json")
newer = sign("key", {"version": "9.9.9", "url": "https://example.org/t.tar.gz"}, "newer.json")
wrong = sign("other-key", {"version": "1.2.0", "url": "https://example.org/t.tar.gz"}, "wrong.json")

envelope = json.load(open(same))
changed = dict(envelope, manifest=dict(envelope["manifest"], notes="Bugs fixes"))
one_byte = write("changed.json", json.dumps(changed))
broken_signature = envelope["signature"][:40] + "\n" + envelope["signature"][40:]
line_break = write("line-break.json", json.dumps(dict(envelope, signature=broken_signature)))

GOOD = ("  signature verifies : true\n"
        "  0.0.0 is offered   : true  (Version 1.2.0 is available. You have 0.0.0.)\n"
        "  1.2.0 is not      : true\n")
REJECTED = ("  signature verifies : false\n"
            "  0.0.0 is offered   : false  (The update was signed by the wrong key and was rejected. "
            "Nothing was changed.)\n"
            "  1.2.0 is not      : true\n")
for name, envelope_path, want_code, want_out in [
    ("a good envelope", same, 0, GOOD),
    ("a newer version", newer, 1, None),
    ("a wrong key", wrong, 1, REJECTED),
    ("one changed byte in the manifest", one_byte, 1, REJECTED),
    ("a signature with a line break", line_break, 1, REJECTED),
    ("an unreadable file", path("missing.json"), 2, "unreadable\n"),
    ("a file over the envelope limit", write("huge.json", " " * 1048577), 2,
     "too large: an envelope is at most 1048576 bytes\n"),
    ("a folder", work, 2, "unreadable\n"),
]:
    code, out = run([TEST_BUILD, "--verify-manifest", envelope_path], keys)
    check(f"--verify-manifest: {name} exits {want_code}", code == want_code and (want_out is None or out == want_out),
          f"exit {code}, printed {out!r}")
# An unsigned manifest with a key nested 400,000 levels deep (800 KB): refused
# by its signature like any other, never a crash on the way.
DEEP_MANIFEST = ('{"version": "9.9.9", "url": "https://example.org/t.tar.gz", "x": ' + "[" * 400000 +
                 "]" * 400000 + "}")
deep = write("deep.json", '{"manifest": ' + DEEP_MANIFEST + ', "signature": "' + envelope["signature"] + '"}')
code, out = run([TEST_BUILD, "--verify-manifest", deep], keys)
check("--verify-manifest: a deeply nested manifest is the wrong key's", code == 1 and out == REJECTED,
      f"exit {code}, printed {out!r}")
code, out = run([TOOL, "sign", path("key"), write("deep.manifest.json", DEEP_MANIFEST)])
check("the signing tool never signs what the program cannot read", code != 0, out)
code, out = run([TEST_BUILD, "--verify-manifest", newer], keys)
check("--verify-manifest: a newer version is not refused", "signature verifies : true" in out and
      out.endswith("  1.2.0 is not      : false\n"), out)
code, out = run([NORMAL_BUILD, "--verify-manifest", same], keys)
check("the program users run trusts only its own keys", code == 1 and out == REJECTED, out)


# --- The check against a mock update host ----------------------------------------------------------
root = path("host")
os.makedirs(os.path.join(root, "updates"))
server, _ = mock_update_server.serve(root)
base = f"http://127.0.0.1:{server.server_address[1]}"
feed = base + "/updates/tarvelo-linux.json"
env = dict(keys, TARVELO_TEST_UPDATE_FEED=feed)


def publish(data):
    with open(os.path.join(root, "updates", "tarvelo-linux.json"), "wb") as f:
        f.write(data)


def lines(verified, available, message):
    return (f"manifest  : {feed}\nverified  : {verified}\navailable : {available}\nmessage   : {message}\n")


padded = json.load(open(newer))
padded["padding"] = ""
exact = json.dumps(padded).encode()
padded["padding"] = " " * (1048576 - len(exact))
exact = json.dumps(padded).encode()
for name, data, want_code, want_out in [
    ("newer", open(newer, "rb").read(), 0, lines("true", "true", "Version 9.9.9 is available. You have 1.2.0.")),
    ("same", open(same, "rb").read(), 0, lines("true", "false", "You have the newest version.")),
    ("404", None, 1, lines("false", "false", "Could not reach the update server. the server answered 404")),
    ("oversized", exact + b" ", 1,
     lines("false", "false", "Could not reach the update server. the download was larger than expected")),
    ("exactly 1 MiB", exact, 0, lines("true", "true", "Version 9.9.9 is available. You have 1.2.0.")),
    ("garbage", b"<html>Service unavailable</html>", 1,
     lines("false", "false", "The update server sent something unreadable.")),
    ("wrong key", open(wrong, "rb").read(), 1,
     lines("false", "false", "The update was signed by the wrong key and was rejected. Nothing was changed.")),
    ("deeply nested", open(deep, "rb").read(), 1,
     lines("false", "false", "The update was signed by the wrong key and was rejected. Nothing was changed.")),
]:
    target = os.path.join(root, "updates", "tarvelo-linux.json")
    if data is None:
        if os.path.exists(target):
            os.remove(target)
    else:
        publish(data)
    code, out = run([TEST_BUILD, "--check-updates"], env)
    check(f"--check-updates: {name} feed exits {want_code}", code == want_code and out == want_out,
          f"exit {code}, printed {out!r}")

publish(open(newer, "rb").read())
agents = [entry["agent"] for entry in json.loads(
    __import__("urllib.request").request.urlopen(base + "/__log").read())]
check("the check says who asks", agents and all(a == "Tarvelo/1.2.0" for a in agents), str(agents))

# Through a proxy that refuses at once, so the maker's real host is never asked.
before = len(json.loads(__import__("urllib.request").request.urlopen(base + "/__log").read()))
nowhere = {"ALL_PROXY": "http://127.0.0.1:9", "HTTPS_PROXY": "http://127.0.0.1:9", "https_proxy": "http://127.0.0.1:9"}
code, out = run([NORMAL_BUILD, "--check-updates"], dict(env, **nowhere))
after = len(json.loads(__import__("urllib.request").request.urlopen(base + "/__log").read()))
check("the program users run never takes its feed from the environment",
      out.startswith("manifest  : https://") and "127.0.0.1" not in out and code == 1 and after == before, out)
server.shutdown()


# --- An update tarball holds the program without its debugging information -------------------------
# The signing tool itself stands in for the program: built the same way, with debugging information.
def elf_sections(data):
    """Section names of a 64-bit little-endian ELF file."""
    import struct
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    def header(i):
        return struct.unpack_from("<IIQQQQ", data, shoff + i * shentsize)
    names_at = header(shstrndx)[4]
    out = set()
    for i in range(shnum):
        start = names_at + header(i)[0]
        out.add(data[start:data.index(b"\0", start)].decode())
    return out


import tarfile  # noqa: E402
prefix = path("packed/tarvelo")
os.makedirs(os.path.join(prefix, "bin"))
os.makedirs(os.path.join(prefix, "share", "tarvelo"))
shutil.copy(TOOL, os.path.join(prefix, "bin", "tarvelo"))
write("packed/tarvelo/share/tarvelo/words.txt", "cat\ndog\n")
original = open(TOOL, "rb").read()
code, out = run([TOOL, "pack", prefix, path("packed.tar.gz")])
check("pack: an installed copy packs", code == 0, out)
if code == 0:
    with tarfile.open(path("packed.tar.gz")) as t:
        program = t.extractfile("bin/tarvelo").read()
        words = t.extractfile("share/tarvelo/words.txt").read()
        mode = t.getmember("bin/tarvelo").mode
    sections = elf_sections(program)
    check("pack: the program goes in stripped", ".debug_info" in elf_sections(original) and
          not {".debug_info", ".symtab"} & sections and ".dynsym" in sections, str(sorted(sections)))
    check("pack: much smaller, and every other file as it is", len(program) < len(original) // 2 and
          words == b"cat\ndog\n" and mode == 0o755, f"{len(program)} of {len(original)} bytes")
    write("stripped", program)
    os.chmod(path("stripped"), 0o755)
    code, out = run([path("stripped"), "canonical"], stdin=b'{"b":1,"a":2}')
    check("pack: the stripped program still runs", code == 0 and out == '{"a":2,"b":1}', out)
p = subprocess.run([TOOL, "pack", prefix, path("unstripped.tar.gz")], capture_output=True, timeout=60,
                   env=dict(os.environ, STRIP=path("no-such-strip")))
check("pack: without strip it says why and writes nothing",
      p.returncode == 1 and b"was not found" in p.stderr and not os.path.exists(path("unstripped.tar.gz")),
      p.stderr.decode())

shutil.rmtree(work, ignore_errors=True)

print(f"{len(failures)} failed" if failures else "all passed")
sys.exit(1 if failures else 0)
