"""Damaged copies of real zip archives: the records of an archive located field by field, and the
kinds of damage made from them. Every mutation is drawn from a random.Random given by the caller,
so a seed and a case number give the same bytes again."""

import random
import struct

EOCD, EOCD64, LOCATOR = b"PK\x05\x06", b"PK\x06\x06", b"PK\x06\x07"
CENTRAL, LOCAL = b"PK\x01\x02", b"PK\x03\x04"

# (name, offset in the record, width, is an offset, size or length) of each record's fields.
EOCD_FIELDS = [("disk", 4, 2, False), ("directory disk", 6, 2, False), ("entries on disk", 8, 2, True),
               ("entries", 10, 2, True), ("directory size", 12, 4, True), ("directory offset", 16, 4, True),
               ("comment length", 20, 2, True)]
LOCATOR_FIELDS = [("disk", 4, 4, False), ("end record offset", 8, 8, True), ("disks", 16, 4, False)]
EOCD64_FIELDS = [("record size", 4, 8, True), ("version needed", 14, 2, False), ("disk", 16, 4, False),
                 ("directory disk", 20, 4, False), ("entries on disk", 24, 8, True), ("entries", 32, 8, True),
                 ("directory size", 40, 8, True), ("directory offset", 48, 8, True)]
CENTRAL_FIELDS = [("version needed", 6, 2, False), ("flags", 8, 2, False), ("method", 10, 2, False),
                  ("time", 12, 2, False), ("date", 14, 2, False), ("crc", 16, 4, False),
                  ("compressed size", 20, 4, True), ("size", 24, 4, True), ("name length", 28, 2, True),
                  ("extra length", 30, 2, True), ("comment length", 32, 2, True), ("disk", 34, 2, False),
                  ("attributes", 38, 4, False), ("local offset", 42, 4, True)]
LOCAL_FIELDS = [("version needed", 4, 2, False), ("flags", 6, 2, False), ("method", 8, 2, False),
                ("time", 10, 2, False), ("date", 12, 2, False), ("crc", 14, 4, False),
                ("compressed size", 18, 4, True), ("size", 22, 4, True), ("name length", 26, 2, True),
                ("extra length", 28, 2, True)]


class Field:
    """One field of one record: where it is in the archive, how wide, and what it holds."""

    def __init__(self, record, name, position, width, extent):
        self.record, self.name, self.position, self.width, self.extent = record, name, position, width, extent

    def __repr__(self):
        return f"{self.record} {self.name} at {self.position}"


class Layout:
    """The records found in an archive: `fields` of every record, `central` (start, end) of each
    central header in directory order, `local_of` {central index: local header position}. An
    archive too broken to walk still has the fields found up to the break. A piece without an
    end record (a volume of a spanned set) has the fields of the local headers found in it."""

    def __init__(self, data):
        self.fields, self.central, self.local_of = [], [], {}
        self._data = data
        end = data.rfind(EOCD, max(0, len(data) - 22 - 0xFFFF))
        if end < 0:
            local = data.find(LOCAL)
            while 0 <= local and local + 30 <= len(data):
                self._add(f"local header at {local}", local, LOCAL_FIELDS)
                local = data.find(LOCAL, local + 4)
        if end < 0 or end + 22 > len(data):
            return
        self._add("end record", end, EOCD_FIELDS)
        directory_size, directory_offset = struct.unpack_from("<II", data, end + 12)
        directory_end = end
        if end >= 20 and data[end - 20:end - 16] == LOCATOR:
            self._add("zip64 locator", end - 20, LOCATOR_FIELDS)
            record = data.rfind(EOCD64, 0, end - 20)
            if record >= 0 and record + 56 <= end - 20:
                self._add("zip64 end record", record, EOCD64_FIELDS)
                directory_end = record
                directory_size, directory_offset = struct.unpack_from("<QQ", data, record + 40)
        start = directory_end - directory_size
        if start < 0:
            return
        base = start - directory_offset
        position = start
        while position + 46 <= directory_end and data[position:position + 4] == CENTRAL:
            name_length, extra_length, comment_length = struct.unpack_from("<HHH", data, position + 28)
            record_end = position + 46 + name_length + extra_length + comment_length
            if record_end > directory_end:
                break
            index = len(self.central)
            self._add(f"central header {index}", position, CENTRAL_FIELDS)
            self._add_extra(f"central header {index}", position + 46 + name_length, extra_length)
            self.central.append((position, record_end))
            local = base + struct.unpack_from("<I", data, position + 42)[0]
            if 0 <= local and local + 30 <= len(data) and data[local:local + 4] == LOCAL:
                self.local_of[index] = local
                self._add(f"local header {index}", local, LOCAL_FIELDS)
            position = record_end

    def _add(self, record, position, table):
        for name, offset, width, extent in table:
            self.fields.append(Field(record, name, position + offset, width, extent))

    def _add_extra(self, record, position, length):
        """The tag and length of each extra block, and the 8-byte values of a zip64 block."""
        end = position + length
        while position + 4 <= end:
            tag, size = struct.unpack_from("<HH", self._data, position)
            self.fields.append(Field(record, f"extra 0x{tag:04X} length", position + 2, 2, True))
            if tag == 0x0001:
                for value in range(position + 4, min(end, position + 4 + size) - 7, 8):
                    self.fields.append(Field(record, "zip64 value", value, 8, True))
            position += 4 + size


def put(data, field, value):
    """The archive with the field set to value (cut to the field's width)."""
    value &= (1 << 8 * field.width) - 1
    return data[:field.position] + value.to_bytes(field.width, "little") + data[field.position + field.width:]


def value_of(data, field):
    return int.from_bytes(data[field.position:field.position + field.width], "little")


def flip_bits(data, layout, rng):
    """One to four bits flipped, half of the time inside the records rather than anywhere."""
    data = bytearray(data)
    positions = []
    for _ in range(rng.randint(1, 4)):
        if layout.fields and rng.random() < 0.5:
            field = rng.choice(layout.fields)
            positions.append(field.position + rng.randrange(field.width))
        else:
            positions.append(rng.randrange(len(data)))
        data[positions[-1]] ^= 1 << rng.randrange(8)
    return bytes(data), "bits flipped at " + ", ".join(map(str, positions))


def truncate(data, layout, rng):
    length = rng.randrange(len(data))
    return data[:length], f"cut to {length} bytes"


def insert_bytes(data, layout, rng):
    position, count = rng.randrange(len(data) + 1), rng.randint(1, 32)
    return data[:position] + rng.randbytes(count) + data[position:], f"{count} bytes inserted at {position}"


def delete_bytes(data, layout, rng):
    position, count = rng.randrange(len(data)), rng.randint(1, 32)
    return data[:position] + data[position + count:], f"{count} bytes deleted at {position}"


def field_zero(data, layout, rng):
    field = rng.choice(layout.fields)
    return put(data, field, 0), f"{field} set to 0"


def field_ones(data, layout, rng):
    field = rng.choice(layout.fields)
    return put(data, field, -1), f"{field} set to all ones"


def field_past_end(data, layout, rng):
    """An offset, size or length set to just past the end of the file."""
    field = rng.choice([f for f in layout.fields if f.extent] or layout.fields)
    value = len(data) + rng.randint(0, 16)
    return put(data, field, value), f"{field} set to {value}"


def swap_entries(data, layout, rng):
    """Two central headers change places (the directory keeps its size)."""
    first, second = sorted(rng.sample(range(len(layout.central)), 2))
    (a, a_end), (b, b_end) = layout.central[first], layout.central[second]
    swapped = data[:a] + data[b:b_end] + data[a_end:b] + data[a:a_end] + data[b_end:]
    return swapped, f"central headers {first} and {second} swapped"


def local_disagrees(data, layout, rng):
    """One field of a local header, or a byte of its name, made to differ from the central one."""
    index = rng.choice(sorted(layout.local_of))
    fields = [f for f in layout.fields if f.record == f"local header {index}"]
    local = layout.local_of[index]
    name_length = struct.unpack_from("<H", data, local + 26)[0]
    if name_length and rng.random() < 0.2:
        position = local + 30 + rng.randrange(name_length)
        changed = bytes([data[position] ^ (1 << rng.randrange(7))])
        return data[:position] + changed + data[position + 1:], f"name byte of local header {index} changed"
    field = rng.choice(fields)
    old = value_of(data, field)
    value = old
    while value == old:
        value = rng.choice([old + 1, old - 1, old ^ (1 << rng.randrange(8 * field.width)), 0])
    return put(data, field, value), f"{field} changed from {old} to {value & ((1 << 8 * field.width) - 1)}"


HOSTILE_NAME_STARTS = [b"../", b"..\\", b"C:\\", b"C:", b"\\\\", b"/", b"a/../../", b"CON", b"x:"]


def hostile_name(data, layout, rng):
    """The start of an entry's name overwritten with one that would lead elsewhere, in the central
    and the local header alike (the length stays, so the archive stays whole)."""
    index = rng.choice(sorted(layout.local_of))
    start = rng.choice(HOSTILE_NAME_STARTS)
    data = bytearray(data)
    for header, length_at in ((layout.central[index][0], 28), (layout.local_of[index], 26)):
        name_at = header + (46 if length_at == 28 else 30)
        length = struct.unpack_from("<H", data, header + length_at)[0]
        data[name_at:name_at + min(length, len(start))] = start[:length]
    return bytes(data), f"name of entry {index} begins with {start.decode()}"


# name: (mutation, what the archive must have for it)
KINDS = {
    "bits": (flip_bits, lambda layout: True),
    "truncate": (truncate, lambda layout: True),
    "insert": (insert_bytes, lambda layout: True),
    "delete": (delete_bytes, lambda layout: True),
    "zero": (field_zero, lambda layout: bool(layout.fields)),
    "ones": (field_ones, lambda layout: bool(layout.fields)),
    "past-end": (field_past_end, lambda layout: bool(layout.fields)),
    "swap": (swap_entries, lambda layout: len(layout.central) >= 2),
    "local": (local_disagrees, lambda layout: bool(layout.local_of)),
    "name": (hostile_name, lambda layout: bool(layout.local_of)),
}


def mutate(kind, groups, rng):
    """A damaged copy of an archive that suits the kind, from a group of archives [(name, bytes,
    Layout)] drawn first (so that a small group is not drowned by a large one): gives (archive
    name, damaged bytes, what was done)."""
    mutation, suits = KINDS[kind]
    fitting = [[a for a in group if suits(a[2])] for group in groups]
    name, data, layout = rng.choice(rng.choice([group for group in fitting if group]))
    damaged, what = mutation(data, layout, rng)
    return name, damaged, what


VOLUME_DAMAGE = ("bits", "truncate", "insert", "delete", "zero", "ones", "past-end")


def damage_volume_set(spanned, rng):
    """One file of a spanned set [(name, directory part, [(volume name, bytes)], ...)] damaged,
    or one of its volumes missing: gives (name, directory part, volumes, what was done)."""
    name, directory, volumes = rng.choice(spanned)[:3]
    volumes = list(volumes)
    target = rng.randrange(-1, len(volumes))
    if target >= 0 and rng.random() < 0.1:
        missing = volumes.pop(target)[0]
        return name, directory, volumes, f"{missing} missing"
    data = directory if target < 0 else volumes[target][1]
    layout = Layout(data)
    kind = rng.choice([k for k in VOLUME_DAMAGE if KINDS[k][1](layout)])
    damaged, what = KINDS[kind][0](data, layout, rng)
    if target < 0:
        return name, damaged, volumes, f"directory part: {what}"
    volumes[target] = (volumes[target][0], damaged)
    return name, directory, volumes, f"{volumes[target][0]}: {what}"


VOLUMES = "volumes"  # the kind of damage done to spanned sets


def damaged_case(groups, spanned, seed, kind, number):
    """Case number of the kind (one of KINDS, or VOLUMES) under the seed, the same every time:
    (archive name, damaged bytes, volumes [(file name, bytes)] beside it, what was done)."""
    rng = random.Random(f"{seed}/{kind}/{number}")
    if kind == VOLUMES:
        return damage_volume_set(spanned, rng)
    name, data, what = mutate(kind, groups, rng)
    return name, data, [], what


ALL_KINDS = [*KINDS, VOLUMES]
