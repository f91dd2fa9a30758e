#!/usr/bin/env python3
"""Checks scripts/winrt_iids.py against interface ids read from the platform's own
metadata, and the declarations in src/platform/winrt_async.h against the script.

Usage: python3 scripts/winrt_iids_test.py SOURCE_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winrt_iids as w  # noqa: E402

KNOWN = [
    # IAsyncOperation<boolean>
    (w.pinterface(w.ASYNC_OPERATION, "b1"), "cdb5efb3-5788-509d-9be1-71ccb8a3362a"),
    # IVectorView<HSTRING>
    (w.pinterface(w.VECTOR_VIEW, "string"), "2f13c006-a03a-5f69-b090-75a43e33423e"),
    (w.pinterface(w.ASYNC_OPERATION, w.runtime_class(w.OCR_RESULT)), "c7d7118e-ae36-59c0-ac76-7badee711c8b"),
    (w.pinterface(w.ASYNC_OPERATION_COMPLETED_HANDLER, w.runtime_class(w.OCR_RESULT)),
     "989c1371-444a-5e7e-b197-9eaaf9d2829a"),
    (w.pinterface(w.VECTOR_VIEW, w.runtime_class(w.OCR_LINE)), "60c76eac-8875-5ddb-a19b-65a3936279ea"),
    (w.pinterface(w.VECTOR_VIEW, w.runtime_class(w.OCR_WORD)), "805a60c7-df4f-527c-86b2-e29e439a83d2"),
    # TypedEventHandler<Direct3D11CaptureFramePool, Object>
    (w.pinterface(w.TYPED_EVENT_HANDLER,
                  "rc(Windows.Graphics.Capture.Direct3D11CaptureFramePool;{24eb6d22-1975-422e-82e7-780dbd8ddf24})",
                  "cinterface(IInspectable)"), "51a947f7-79cf-5a3e-a3a5-1289cfa6dfe8"),
]


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    failures = 0
    for signature, expected in KNOWN:
        got = str(w.parameterized_iid(signature))
        if got != expected:
            print("{}\n  computed {}, expected {}".format(signature, got, expected), file=sys.stderr)
            failures += 1
    # Every declared constant is one the script computes, in its exact text.
    names = [name for name, _ in w.CONSTANTS]
    if len(set(names)) != len(names):
        print("duplicate constant names", file=sys.stderr)
        failures += 1
    header = os.path.join(argv[1], "src", "platform", "winrt_async.h")
    if w.main(["winrt_iids.py", "--check", header]) != 0:
        failures += 1
    if failures:
        return 1
    print("{} ids and {} declarations match".format(len(KNOWN), len(w.CONSTANTS)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
