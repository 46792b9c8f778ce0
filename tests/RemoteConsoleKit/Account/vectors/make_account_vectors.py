#!/usr/bin/env python3
"""Derives account.txt: the account engine's boxes, contexts and signed texts.

Written apart from the C++ code (with the Python "cryptography" package), so
that a framing mistake made the same way by every console still fails against
these bytes. Run it once after a deliberate change of the framing:

    python3 make_account_vectors.py > account.txt
"""
import base64
import hashlib
import pathlib
import re

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey
from cryptography.hazmat.primitives.asymmetric.x25519 import X25519PrivateKey, X25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import ChaCha20Poly1305
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.serialization import Encoding, PublicFormat

VAULT = "vintrel-cloud-vault-v1"
VAULT_KEY = "vintrel-cloud-vault-key-v1"
WORKSPACE_KEY = "vintrel-cloud-workspace-key-v1"
RECORD = "vintrel-cloud-record-v1"
WRAP = "vintrel-cloud-wrap-v1"
WORDS = "vintrel-cloud-device-words-v1"
CERTIFICATE = "vintrel-cloud-device-certificate-v1"
BIND = "vintrel-cloud-device-bind-v1"

HEADER = pathlib.Path(__file__).resolve().parents[4] / "src/RemoteCrypto/ProtocolTexts.h"
WORD_LIST = re.findall(r'"([a-z]+)"', HEADER.read_text().split("matchingWords{")[1].split("};")[0])
assert len(WORD_LIST) == 256

# Keys: RFC 8032 section 7.1 test 1 (signing) and RFC 7748 section 6.1 (agreement).
SIGNING_SEED = bytes.fromhex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60")
AGREEMENT = bytes.fromhex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a")
EPHEMERAL = bytes.fromhex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb")
KEY = bytes(range(32))
NONCE = bytes.fromhex("000000000102030405060708")


def raw_public(private):
    return private.public_key().public_bytes(Encoding.Raw, PublicFormat.Raw)


def b64(data):
    return base64.b64encode(data).decode()


def seal(plaintext, key, context, nonce):
    return nonce + ChaCha20Poly1305(key).encrypt(nonce, plaintext, context.encode())


def wrap(plaintext, recipient_public, context, ephemeral_private, nonce):
    eph = X25519PrivateKey.from_private_bytes(ephemeral_private)
    eph_public = raw_public(eph)
    shared = eph.exchange(X25519PublicKey.from_public_bytes(recipient_public))
    key = HKDF(algorithm=hashes.SHA256(), length=32, salt=eph_public + recipient_public,
               info=(WRAP + " " + context).encode()).derive(shared)
    return eph_public + seal(plaintext, key, context, nonce)


def show(text):
    return text.replace("\n", "\\n")


signing = Ed25519PrivateKey.from_private_bytes(SIGNING_SEED)
agreement = X25519PrivateKey.from_private_bytes(AGREEMENT)
signing_key, agreement_key = raw_public(signing), raw_public(agreement)

records = []
contexts = {
    "vault": f"{VAULT}|user-1",
    "vaultKey": f"{VAULT_KEY}|user-1|device|dev-7",
    "workspaceKey": f"{WORKSPACE_KEY}|ws-1|-1",
    "recordPersonal": f"{RECORD}|ws-1|prefs|preferences|personal",
    "recordShared": f"{RECORD}|ws-1|mac-1|macSettings|shared",
}
for name, context in contexts.items():
    records.append({"name": "context." + name, "text": context})

for name, plaintext, context in [("seal.empty", b"", contexts["vault"]),
                                 ("seal.record", b'{"a":1}', contexts["recordPersonal"])]:
    records.append({"name": name, "key": KEY.hex(), "nonce": NONCE.hex(), "context": context,
                    "plaintext": plaintext.hex(), "box": seal(plaintext, KEY, context, NONCE).hex()})

records.append({"name": "wrap.vaultKey", "recipientPrivate": AGREEMENT.hex(), "recipientPublic": agreement_key.hex(),
                "ephemeralPrivate": EPHEMERAL.hex(), "nonce": NONCE.hex(), "context": contexts["vaultKey"],
                "plaintext": KEY.hex(), "box": wrap(KEY, agreement_key, contexts["vaultKey"], EPHEMERAL, NONCE).hex()})

info = "vintrel-cloud-recovery-v1"
records.append({"name": "derive", "input": KEY.hex(), "info": info,
                "output": HKDF(algorithm=hashes.SHA256(), length=32, salt=None, info=info.encode()).derive(KEY).hex()})

texts = {
    "bind": "\n".join([BIND, "user-1", "dev-7", "1700000000123"]),
    "bindNegative": "\n".join([BIND, "user-1", "dev-7", "-1"]),
    "certificate": "\n".join([CERTIFICATE, "user-1", "dev-7", b64(signing_key), b64(agreement_key), "1700000000123"]),
    "recordDeleted": "\n".join([RECORD, "ws-1", "prefs", "preferences", "personal", "0", "deleted",
                                b64(hashlib.sha256(b"").digest())]),
    "recordLive": "\n".join([RECORD, "ws-1", "mac-1", "macSettings", "shared", "3", "live",
                             b64(hashlib.sha256(b"c2VhbGVk").digest())]),
}
for name, text in texts.items():
    records.append({"name": "text." + name, "signingSeed": SIGNING_SEED.hex(), "signingKey": signing_key.hex(),
                    "agreementKey": agreement_key.hex(), "text": show(text),
                    "signature": signing.sign(text.encode()).hex()})

words_text = "\n".join([WORDS, "user-1", "dev-7", b64(signing_key), b64(agreement_key)])
digest = hashlib.sha256(words_text.encode()).digest()
records.append({"name": "words", "text": show(words_text), "words": " ".join(WORD_LIST[b] for b in digest[:4])})

print("# Generated by make_account_vectors.py; do not edit by hand.")
for record in records:
    print()
    for key, value in record.items():
        print(f"{key} = {value}")
