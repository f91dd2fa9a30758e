#!/usr/bin/env python3
"""Interface ids of the parameterized Windows Runtime interfaces the program uses.

A parameterized interface (IAsyncOperation<OcrResult>, IVectorView<OcrLine>, ...) has
no id of its own in the platform's metadata: its id is a name-based UUID, version 5
(SHA-1), over the namespace 11f47ad5-7b73-42c0-abae-878b1e16adee and the UTF-8 text
of its type signature, for example
  pinterface({9fc2b0bb-e446-44e2-aa61-9cab8f636af2};rc(Windows.Media.Ocr.OcrResult;{9bd235b2-175b-3d6a-92e2-388c206e2f63}))

Usage:
  python3 scripts/winrt_iids.py            prints every constant as C++
  python3 scripts/winrt_iids.py --check H  fails unless header H holds each constant
                                           exactly as printed
"""
import sys
import uuid

NAMESPACE = uuid.UUID("11f47ad5-7b73-42c0-abae-878b1e16adee")

# Generic interfaces and delegates.
ASYNC_OPERATION = "9fc2b0bb-e446-44e2-aa61-9cab8f636af2"
ASYNC_OPERATION_COMPLETED_HANDLER = "fcdcf02c-e5d8-4478-915a-4d90b74b83a5"
VECTOR_VIEW = "bbe1fa4c-b0e3-4583-baef-1f1b2e483e56"
REFERENCE = "61c17706-2d65-11e0-9ae8-d48564015472"
TYPED_EVENT_HANDLER = "9de1c534-6ae1-11e0-84e1-18a905bcc53f"

# Runtime classes, by their default interface.
OCR_RESULT = ("Windows.Media.Ocr.OcrResult", "9bd235b2-175b-3d6a-92e2-388c206e2f63")
OCR_LINE = ("Windows.Media.Ocr.OcrLine", "0043a16f-e31f-3a24-899c-d444bd088124")
OCR_WORD = ("Windows.Media.Ocr.OcrWord", "3c2a477a-5cd9-3525-ba2a-23d1e0a68a1d")


def runtime_class(name_and_iid):
    name, iid = name_and_iid
    return "rc({};{{{}}})".format(name, iid)


def pinterface(generic, *arguments):
    return "pinterface({{{}}};{})".format(generic, ";".join(arguments))


def parameterized_iid(signature):
    return uuid.uuid5(NAMESPACE, signature)


# The constants of src/platform/winrt_async.h, by name.
CONSTANTS = [
    ("iid_async_operation_ocr_result", pinterface(ASYNC_OPERATION, runtime_class(OCR_RESULT))),
    ("iid_async_operation_completed_handler_ocr_result",
     pinterface(ASYNC_OPERATION_COMPLETED_HANDLER, runtime_class(OCR_RESULT))),
    ("iid_vector_view_ocr_line", pinterface(VECTOR_VIEW, runtime_class(OCR_LINE))),
    ("iid_vector_view_ocr_word", pinterface(VECTOR_VIEW, runtime_class(OCR_WORD))),
]


def cpp_guid(value):
    """The initializer of a GUID: {0x..., 0x..., 0x..., {0x.., ...}}."""
    b = value.bytes
    tail = ", ".join("0x{:02x}".format(x) for x in b[8:])
    return "{{0x{}, 0x{}, 0x{}, {{{}}}}}".format(b[0:4].hex(), b[4:6].hex(), b[6:8].hex(), tail)


def cpp_constant(name, signature):
    value = parameterized_iid(signature)
    return "// {}: {}\ninline constexpr IID {} = {};".format(value, signature, name, cpp_guid(value))


def main(argv):
    lines = [cpp_constant(name, signature) for name, signature in CONSTANTS]
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            header = f.read()
        missing = [line for line in lines if line not in header]
        for line in missing:
            print("not in {}:\n{}".format(argv[2], line), file=sys.stderr)
        return 1 if missing else 0
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    print("\n\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
