#!/usr/bin/env python3
"""talvero.exe carries its manifest: the application manifest resource (RT_MANIFEST, id 1)
asks for long paths, runs as the invoker, and sets no active code page (UTF-8 there would make
the OEM code page UTF-8 too, which a run writes to a file or a pipe).

Usage: manifest_test.py TALVERO_EXE
"""
import struct
import sys
import xml.etree.ElementTree as ET
from os.path import abspath, dirname, join

sys.path.insert(0, join(dirname(abspath(__file__)), ".."))
from report import report  # noqa: E402

RT_MANIFEST = 24
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SETTINGS_2019 = "{http://schemas.microsoft.com/SMI/2019/WindowsSettings}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"


def resource(image, kind, ident):
    """The bytes of the resource of that type and id (any language), or None."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        return None
    sections, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    # The resource table is the third data directory of a PE32+ optional header.
    rva, _ = struct.unpack_from("<II", image, optional + 112 + 2 * 8)
    if rva == 0:
        return None
    table = optional + optional_size
    # Each section's size and address in memory, and where its bytes start in the file.
    layout = [struct.unpack_from("<8xII4xI", image, table + 40 * i) for i in range(sections)]

    def offset(address):
        for size, virtual, raw in layout:
            if virtual <= address < virtual + size:
                return raw + address - virtual
        raise ValueError("address %#x is in no section" % address)

    base = offset(rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", image, base + directory)
        for k in range(named + numbered):
            name, target = struct.unpack_from("<II", image, base + directory + 16 + 8 * k)
            yield name, target

    def find(directory, wanted):
        for name, target in entries(directory):
            if wanted is None or name == wanted:
                return target & 0x7FFFFFFF
        return None

    level = find(0, kind)
    level = find(level, ident) if level is not None else None
    data = find(level, None) if level is not None else None
    if data is None:
        return None
    address, size = struct.unpack_from("<II", image, base + data)
    return image[offset(address):offset(address) + size]


def main():
    with open(sys.argv[1], "rb") as f:
        image = f.read()
    text = resource(image, RT_MANIFEST, 1)
    if text is None:
        return report(["talvero.exe has no application manifest"], 0, 1)
    failures = []
    root = ET.fromstring(text)
    settings = root.find("%sapplication/%swindowsSettings" % (ASM_V3, ASM_V3))
    long_paths = settings.find(SETTINGS_2016 + "longPathAware") if settings is not None else None
    if long_paths is None or long_paths.text != "true":
        failures.append("the manifest does not ask for long paths: %r" % text)
    if settings is not None and settings.find(SETTINGS_2019 + "activeCodePage") is not None:
        failures.append("the manifest sets an active code page")
    level = root.find(".//%srequestedExecutionLevel" % ASM_V3)
    if level is None or level.get("level") != "asInvoker":
        failures.append("the manifest does not run talvero.exe as the invoker")
    return report(failures, 0 if failures else 1, 1)


if __name__ == "__main__":
    sys.exit(main())
