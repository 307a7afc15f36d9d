#!/usr/bin/env python3
"""Packs the web page's folder for a school's server.

    python3 web/make/make_archive.py WWW ARCHIVE TOP

Writes WWW/SHA256SUMS (every other file of the folder, as sha256sum writes
them, so that `sha256sum -c SHA256SUMS` in the folder checks it), then
ARCHIVE, a .tar.gz of the folder under the folder name TOP. The archive is
sorted and owned by root; each file keeps its own time. (Not one fixed time:
a server that revalidates by time, as most do, would then tell browsers that
a new build's service worker has not changed, and they would never update.)
"""
import gzip
import hashlib
import io
import os
import sys
import tarfile


def files(www):
    found = []
    for root, dirs, names in os.walk(www):
        dirs.sort()
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), www).replace(os.sep, "/"))
    return sorted(found)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: make_archive.py WWW ARCHIVE TOP")
    www, archive, top = sys.argv[1:]
    names = [n for n in files(www) if n != "SHA256SUMS" and not n.endswith(".tmp")]
    lines = []
    for name in names:
        with open(os.path.join(www, name), "rb") as f:
            lines.append(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n")
    sums = "".join(lines).encode("ascii")
    sums_path = os.path.join(www, "SHA256SUMS")
    if not os.path.exists(sums_path) or open(sums_path, "rb").read() != sums:
        with open(sums_path, "wb") as f:
            f.write(sums)

    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as tar:
        dirs_done = set()
        for name in sorted(names + ["SHA256SUMS"]):
            parts = name.split("/")[:-1]
            for i in range(len(parts) + 1):
                d = "/".join(parts[:i])
                if d in dirs_done:
                    continue
                dirs_done.add(d)
                info = tarfile.TarInfo(f"{top}/{d}".rstrip("/"))
                info.type = tarfile.DIRTYPE
                info.mode = 0o755
                info.mtime = int(os.path.getmtime(os.path.join(www, d)))
                tar.addfile(info)
            path = os.path.join(www, name)
            info = tarfile.TarInfo(f"{top}/{name}")
            info.size = os.path.getsize(path)
            info.mode = 0o644
            info.mtime = int(os.path.getmtime(path))
            with open(path, "rb") as f:
                tar.addfile(info, f)
    packed = gzip.compress(buffer.getvalue(), compresslevel=9, mtime=0)
    with open(archive + ".tmp", "wb") as f:
        f.write(packed)
    os.replace(archive + ".tmp", archive)


if __name__ == "__main__":
    main()
