#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_decoder from a running zenvo-server on the demo data: each seed
is one byte naming the method (its position in --list-methods), then a frame as it arrives on
the socket. Requests are seeds too, under the method they call.

    build/bin/zenvo-server init --db /tmp/seed.db --demo --items 200
    build/bin/zenvo-server --db /tmp/seed.db --port 9099 &
    tests/fuzz/make_corpus.py build/bin/zenvo-server 9099 tests/fuzz/corpus
"""
import json
import socket
import struct
import subprocess
import sys
from pathlib import Path

MAX_SEED = 60000  # the target takes inputs up to 64 KiB


def frame(payload: bytes) -> bytes:
    return struct.pack(">I", len(payload)) + payload


def call(port: int, request: bytes) -> bytes:
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(frame(request))
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return data
            data += chunk


def main() -> None:
    server, port, out = sys.argv[1], int(sys.argv[2]), Path(sys.argv[3])
    out.mkdir(parents=True, exist_ok=True)
    names = [line.split("(")[0].split()[-1]
             for line in subprocess.run([server, "--list-methods"], capture_output=True,
                                        text=True, check=True).stdout.splitlines()]
    index = {n: i for i, n in enumerate(names)}

    def request(name, params):
        return json.dumps({"method": "TServerMethods1." + name, "params": params},
                          ensure_ascii=False).encode()

    session = json.loads(call(port, request("BuyukGetir", ["DEMO-BAYI1"]))[4:])["result"]
    rep = json.loads(call(port, request("BuyukGetir", ["DEMO-TEMSILCI2"]))[4:])["result"]
    calls = [
        ("BuyukGetir", ["DEMO-BAYI1"]),
        ("BuyukGetir", ["BILINMEYEN"]),
        ("StokAraGetir", ["G50", session]),
        ("StokAraGetir", ["fren ön", session]),
        ("SepetVer2", [1001]),
        ("TeslimVer", []),
        ("KargolarVer", [1]),
        ("OncekiSiparisler", [1002]),
        ("SiparisAytintisiDip", [1002, 1]),
        ("BakiyelerVer2", [1002]),
        ("CariAra", [rep, "OTO"]),
        ("TusSonuclariVer", [rep]),
        ("KurlariAl", [None, None]),
        ("ResimVer5", [999999, None]),
        ("KayanYaziGetir", []),
        ("CariVadeGunGecmismiBul", [1002]),
        ("SepetEkle2", [session, 1001, 1, "B", "AD", 1, 18, 10, 0, 3, 0, 0, 0, 0]),
        ("ReverseString", ["\u015eEN \U0001F600"]),
        ("NoSuchMethod", []),
    ]
    for n, (name, params) in enumerate(calls):
        req = request(name, params)
        answer = call(port, req)
        sel = bytes([index.get(name, 0)])
        for kind, data in (("answer", answer), ("request", frame(req))):
            if len(data) + 1 <= MAX_SEED:
                (out / f"{n:02d}-{name}-{kind}").write_bytes(sel + data)


if __name__ == "__main__":
    main()
