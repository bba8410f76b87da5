"""The resources of a PE image as Windows finds them, read here on their own (not with sfxpack's
reader): {(type, name, language): bytes}, a named key as its text."""

import struct

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


def resources(image):
    pe = struct.unpack_from("<I", image, 60)[0]
    count = struct.unpack_from("<H", image, pe + 6)[0]
    table = pe + 24 + struct.unpack_from("<H", image, pe + 20)[0]
    sections = [struct.unpack_from("<IIII", image, table + 40 * i + 8) for i in range(count)]
    root = struct.unpack_from("<I", image, pe + 24 + 96 + 2 * 8)[0]

    def offset(rva):
        for virtual_size, address, raw_size, raw_pointer in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_pointer + rva - address
        raise AssertionError(f"rva {rva:#x} lies in no section")

    def entries(directory):
        at = offset(root + directory)
        named, numbered = struct.unpack_from("<HH", image, at + 12)
        for i in range(named + numbered):
            key, target = struct.unpack_from("<II", image, at + 16 + 8 * i)
            if key & 0x80000000:
                name_at = offset(root + (key & 0x7FFFFFFF))
                length = struct.unpack_from("<H", image, name_at)[0]
                key = image[name_at + 2:name_at + 2 + 2 * length].decode("utf-16-le")
            yield key, target & 0x7FFFFFFF

    found = {}
    for type_key, names in entries(0):
        for name_key, languages in entries(names):
            for language, data in entries(languages):
                rva, size = struct.unpack_from("<II", image, offset(root + data))
                found[type_key, name_key, language] = image[offset(rva):offset(rva) + size]
    return found


def resource(image, type_id, name_id):
    """The bytes of the first language of resource type_id / name_id, as text."""
    return next(data for (kind, name, _), data in resources(image).items()
                if (kind, name) == (type_id, name_id)).decode("utf-8")
