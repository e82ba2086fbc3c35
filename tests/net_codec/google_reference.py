#!/usr/bin/python3
"""Google's protobuf as the reference for the codec's tests.

  google_reference.py gen SET SEED COUNT OUT
      Writes COUNT random messages of every message type of the descriptor
      set SET (a protoc --include_imports --descriptor_set_out file), one JSON
      line each: {"type", "wire" (hex), "set", "absent"}. "set" holds the
      fields the message has (ListFields), "absent" the default each absent
      singular field reads as. Integers are decimal text (64-bit unsigned ones
      as the signed number of the same bits), strings and bytes hex.
  google_reference.py check SET IN
      Reads lines {"type", "wire", "felt"} (hex) and checks that the bytes the
      codec wrote parse to the message the original bytes hold. Prints one
      line per mismatch and a count.

Needs Debian's python3-protobuf (run by /usr/bin/python3).
"""
import json
import random
import sys

from google.protobuf import descriptor_pb2, descriptor_pool, message_factory
from google.protobuf.descriptor import FieldDescriptor as F

INTS = {
    F.TYPE_INT32: (-2**31, 2**31 - 1), F.TYPE_SINT32: (-2**31, 2**31 - 1),
    F.TYPE_SFIXED32: (-2**31, 2**31 - 1), F.TYPE_INT64: (-2**63, 2**63 - 1),
    F.TYPE_SINT64: (-2**63, 2**63 - 1), F.TYPE_SFIXED64: (-2**63, 2**63 - 1),
    F.TYPE_UINT32: (0, 2**32 - 1), F.TYPE_FIXED32: (0, 2**32 - 1),
    F.TYPE_UINT64: (0, 2**64 - 1), F.TYPE_FIXED64: (0, 2**64 - 1),
}
TEXT = "aZ09 _-é中ह🂡"


def load(path):
    fds = descriptor_pb2.FileDescriptorSet.FromString(open(path, "rb").read())
    pool = descriptor_pool.DescriptorPool()
    for f in fds.file:
        pool.Add(f)
    factory = message_factory.MessageFactory(pool)
    types = []

    def collect(d):
        if not d.GetOptions().map_entry:
            types.append(d)
        for n in d.nested_types:
            collect(n)

    for f in fds.file:
        for d in pool.FindFileByName(f.name).message_types_by_name.values():
            collect(d)
    return pool, factory, types


def scalar(rng, fd):
    t = fd.type
    if t in INTS:
        lo, hi = INTS[t]
        if rng.random() < 0.5:
            return rng.randint(max(lo, -300), min(hi, 300))
        return rng.randint(lo, hi)
    if t == F.TYPE_BOOL:
        return rng.random() < 0.5
    if t in (F.TYPE_FLOAT, F.TYPE_DOUBLE):
        return rng.choice([1.5, -2.25, 3.0e8, rng.uniform(-1e6, 1e6)])
    if t == F.TYPE_STRING:
        return "".join(rng.choice(TEXT) for _ in range(rng.randint(0, 8)))
    if t == F.TYPE_BYTES:
        return bytes(rng.randint(0, 255) for _ in range(rng.randint(0, 8)))
    if t == F.TYPE_ENUM:
        values = [v.number for v in fd.enum_type.values]
        closed = fd.enum_type.file.syntax == "proto2"
        if not closed and rng.random() < 0.15:
            return rng.randint(100, 1000)  # open enums keep numbers they do not declare
        return rng.choice(values)
    raise ValueError(t)


def fill(rng, msg, depth):
    d = msg.DESCRIPTOR
    chosen = {}
    for o in d.oneofs:
        chosen[o.name] = rng.choice(o.fields) if rng.random() < 0.7 else None
    for fd in d.fields:
        if fd.containing_oneof is not None and chosen.get(fd.containing_oneof.name) is not fd:
            continue
        if rng.random() < 0.35:
            continue
        is_msg = fd.type in (F.TYPE_MESSAGE, F.TYPE_GROUP)
        if fd.message_type is not None and fd.message_type.GetOptions().map_entry:
            kfd, vfd = fd.message_type.fields_by_name["key"], fd.message_type.fields_by_name["value"]
            target = getattr(msg, fd.name)
            for _ in range(rng.randint(0, 3)):
                k = scalar(rng, kfd)
                if vfd.type == F.TYPE_MESSAGE:
                    if depth < 3:
                        fill(rng, target[k], depth + 1)
                    else:
                        target[k].SetInParent()
                else:
                    target[k] = scalar(rng, vfd)
        elif fd.label == F.LABEL_REPEATED:
            target = getattr(msg, fd.name)
            for _ in range(rng.randint(0, 3)):
                if is_msg:
                    item = target.add()
                    if depth < 3:
                        fill(rng, item, depth + 1)
                else:
                    target.append(scalar(rng, fd))
        elif is_msg:
            if depth < 3:
                fill(rng, getattr(msg, fd.name), depth + 1)
            getattr(msg, fd.name).SetInParent()
        else:
            setattr(msg, fd.name, scalar(rng, fd))


def value(fd, v):
    t = fd.type
    if t in (F.TYPE_MESSAGE, F.TYPE_GROUP):
        return render(v)
    if t in (F.TYPE_UINT64, F.TYPE_FIXED64):
        return str(v - 2**64 if v >= 2**63 else v)
    if t in INTS or t == F.TYPE_ENUM:
        return str(v)
    if t == F.TYPE_STRING:
        return v.encode("utf-8").hex()
    if t == F.TYPE_BYTES:
        return v.hex()
    return v


def render(msg):
    out = {}
    for fd, v in msg.ListFields():
        if fd.message_type is not None and fd.message_type.GetOptions().map_entry:
            kfd, vfd = fd.message_type.fields_by_name["key"], fd.message_type.fields_by_name["value"]
            out[fd.name] = [[value(kfd, k), value(vfd, v[k])] for k in v]
        elif fd.label == F.LABEL_REPEATED:
            out[fd.name] = [value(fd, x) for x in v]
        else:
            out[fd.name] = value(fd, v)
    return out


def absent(msg):
    out = {}
    for fd in msg.DESCRIPTOR.fields:
        if fd.label == F.LABEL_REPEATED or fd.type in (F.TYPE_MESSAGE, F.TYPE_GROUP):
            continue
        if fd.containing_oneof is not None or fd.name in {f.name for f, _ in msg.ListFields()}:
            continue
        out[fd.name] = value(fd, getattr(msg, fd.name))
    return out


def gen(path, seed, count, out_path):
    _, factory, types = load(path)
    rng = random.Random(seed)
    with open(out_path, "w") as out:
        for d in types:
            cls = factory.GetPrototype(d)
            for _ in range(count):
                msg = cls()
                fill(rng, msg, 0)
                line = {"type": d.full_name, "wire": msg.SerializeToString().hex(),
                        "set": render(msg), "absent": absent(msg)}
                out.write(json.dumps(line) + "\n")


def check(path, in_path):
    pool, factory, _ = load(path)
    passed = failed = 0
    for line in open(in_path):
        case = json.loads(line)
        cls = factory.GetPrototype(pool.FindMessageTypeByName(case["type"]))
        want = cls.FromString(bytes.fromhex(case["wire"]))
        try:
            got = cls.FromString(bytes.fromhex(case["felt"]))
        except Exception as e:  # noqa: BLE001 - any parse failure is a mismatch
            got = "unparsable: %s" % e
        if got == want:
            passed += 1
        else:
            failed += 1
            print("mismatch %s %s: want %s got %s" % (case["type"], case.get("what", ""), want, got))
    print("checked %d, mismatched %d" % (passed + failed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    if sys.argv[1] == "gen":
        gen(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    else:
        sys.exit(check(sys.argv[2], sys.argv[3]))
