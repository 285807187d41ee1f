#!/usr/bin/env python3
"""Computes the scrambler, cipher and digest values of expected.txt from the written
description of the algorithms, with key material of its own (key_material.txt), so that
the C++ code is checked against values it did not produce. Run it from this folder; the
output only changes when this script does."""

import random

MASK = {1: 3, 2: 12, 3: 48, 4: 192}
rng = random.Random(20261217)


def printable_alphabets():
    chars = [chr(c) for c in range(32, 127) if chr(c) not in '"\'\\']
    alphabets = []
    while len(alphabets) < 6:
        a = rng.sample(chars, 64)
        if all(set(a) != set(b) for b in alphabets):
            alphabets.append(''.join(a))
    return alphabets


BLOCK_KEY = ''.join(rng.choice('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789') for _ in range(15))
POSITIONS = rng.sample(range(40), 40)
HEX_KEY_TABLE = ''.join(rng.choice('0123456789ABCDEF') for _ in range(256))
ALPHABETS = printable_alphabets()
BEGIN_MARKER = bytes(rng.randrange(256) for _ in range(40))
END_MARKER = bytes(rng.randrange(256) for _ in range(40))


def alphabet(n):
    return ALPHABETS[n - 1]


# ---- scrambler pieces -----------------------------------------------------------------

def up(c):
    return ((c << 1) | (c >> 7)) & 0xFF


def down(c):
    return ((c >> 1) | ((c & 1) << 7)) & 0xFF


def xor_with_key(text, key):
    if len(text) < len(key):
        return []
    out = []
    for i in range(1, len(text) + 1):
        k = i if i <= len(key) else (i % len(key)) + 1
        out.append(text[i - 1] ^ key[k - 1])
    return out


def hex_encode(data):
    return ''.join('%02X' % b for b in data)


def scheme_a_scramble(text, filler):
    L = len(text)
    block = list(filler)
    block[39] = 5 * L
    for j in range(L):
        block[40 - L - 1 + j] = text[j]
    block = xor_with_key(block, [ord(c) for c in BLOCK_KEY])
    out = []
    for i in range(1, 41):
        p = POSITIONS[i - 1] + 1
        out.append(down(block[p - 1]) if i % 2 == 1 else up(block[p - 1]))
    return out


def swap_positions(block, c, position, field):
    m = MASK[field]
    a = block[position - 1]
    block[position - 1] = (a & ~m & 0xFF) | (c & m)
    return (c & ~m & 0xFF) | (a & m)


def scheme_b_scramble(text):
    L = len(text)
    assert 5 <= L <= 127  # deterministic lengths only
    r = [(down if i % 2 == 1 else up)(text[i - 1]) for i in range(L, 0, -1)]
    block = r[:5] + [ord(' ')] + r[5:]
    c = L
    for position, field in ((4, 1), (5, 2), (3, 3), (2, 4)):
        c = swap_positions(block, c, position, field)
    block[5] = c
    n = len(block)
    key = [ord(ch) for ch in HEX_KEY_TABLE[128 - n:128]]
    return hex_encode(xor_with_key(block, key))


# ---- cipher pieces ----------------------------------------------------------------------

def swap_bit_pairs(text, p1, p2, field):
    m = MASK[field]
    a, b = text[p1 - 1], text[p2 - 1]
    text[p1 - 1] = (a & ~m & 0xFF) | (b & m)
    text[p2 - 1] = (b & ~m & 0xFF) | (a & m)


def scramble_key_block(key, counter):
    c = counter
    total = 1 + sum(key)
    p1 = ((c + total) % 4) + 1
    p2 = (((c % 3) + (total % 5)) % 4) + 1
    if p1 == p2:
        p2 = p1 - 2 if p1 > 2 else p1 + 2
    f = ((c % 5) + p1 + p2) % 4 + 1
    copy = list(key)
    swap_bit_pairs(copy, p1, p2, f)
    swap_bit_pairs(copy, 5 - p1, 5 - p2, f)
    return copy


def xor_with_rolling_key(text, key):
    counter = 6
    k = scramble_key_block(key, counter)
    out = []
    for i in range(1, len(text) + 1):
        j = ((i - 1) % 4) + 1
        out.append(text[i - 1] ^ k[j - 1])
        if j == 4:
            counter += 1
            k = scramble_key_block(k, counter)
    return out


def encode_bytes_as_text(data, random_bits):
    a1, a2, a3, a4 = alphabet(1), alphabet(2), alphabet(3), alphabet(4)
    out = ''
    full = len(data) // 3 * 3
    for g in range(0, full, 3):
        b0, b1, b2 = data[g:g + 3]
        h = (b0 // 64) * 16 + (b1 // 64) + (b2 // 64) * 4
        out += a1[b0 % 64] + a2[b1 % 64] + a3[h] + a4[b2 % 64]
    rest = data[full:]
    if len(rest) == 1:
        h = (rest[0] // 64) * 16 + (random_bits() if random_bits else 0)
        out += a1[rest[0] % 64] + a3[h]
    elif len(rest) == 2:
        out += a1[rest[0] % 64] + a2[rest[1] % 64] + a3[(rest[0] // 64) * 16 + (rest[1] // 64)]
    elif not data:
        out += a3[random_bits() if random_bits else 0]
    return out


def edit_password_digest(password, suffix):
    L = len(password)
    s = list(password) + list(suffix)
    if L < 8:
        start = ((L % 3) + 1) * 4
        s += [ord(c) for c in alphabet(5)[start - 1:start - 1 + 8 - L]]
    total = 1
    for c in password:
        total += c
        if total > 500:
            total %= 55
    idx = total % 64 + 1
    start = (idx % 60) + 1
    key = [ord(c) for c in alphabet(4)[start - 1:start + 3]]
    counter = 1
    while counter <= idx + 11:
        counter += 1
        key = scramble_key_block(key, counter)
        counter += 1
    s = xor_with_rolling_key(s, key)
    for j in range(len(s), 3, -1):
        swap_bit_pairs(s, j, j - 2, 4 - (j % 4))
    e = encode_bytes_as_text(s, None)
    return e[:7] + alphabet(2)[idx - 1] + e[7:]


def encrypt_text(text):
    salt = [16 * rng.randint(1, 14) + rng.randint(1, 14) for _ in range(4)]
    b1, b2, b3, b4 = salt
    h = b1 // 64
    v = (b1 % 64) * 2 ** 24 + b2 * 2 ** 16 + b3 * 2 ** 8 + b4
    header = [alphabet(6)[9 * (h + 1) - 1]]
    for k, divisor in enumerate((2 ** 24, 2 ** 18, 2 ** 12, 2 ** 6, 1), start=1):
        header.append(alphabet(k)[(v // divisor) % 64])
    s1, s2, s3, s4, s5, s6 = header
    r1, r2, r3 = rng.randrange(64), rng.randrange(64), rng.randrange(64)
    x = (r1 & 12) | (r2 & 3) | (r3 & 48)
    t = x % 5
    head = [alphabet(5)[r1], s4, s2, alphabet(3)[r2], s3, alphabet(1)[r3],
            rng.choice(alphabet(4)), s6, rng.choice(alphabet(2)), rng.choice(alphabet(6)), s5]
    head += [rng.choice(alphabet(3)) for _ in range(t)] + [s1]
    body = encode_bytes_as_text(xor_with_rolling_key(list(text), salt), lambda: rng.randrange(4) | (rng.randrange(4) << 2))
    return ''.join(head[:6]) + body + ''.join(head[6:])


# ---- output -------------------------------------------------------------------------------

def hx(data):
    return hex_encode(data) if data else '-'


def main():
    with open('key_material.txt', 'w', newline='\n') as f:
        f.write('# Key material of make_expected.py (not the program\'s own).\n')
        f.write('block_key = %s\n' % BLOCK_KEY)
        f.write('position_table = %s\n' % ' '.join('%02X' % p for p in POSITIONS))
        f.write('hex_key_table = %s\n' % HEX_KEY_TABLE)
        for n in range(1, 7):
            f.write('alphabet_%d = "%s"\n' % (n, alphabet(n)))
        f.write('begin_marker = %s\n' % hex_encode(BEGIN_MARKER))
        f.write('end_marker = %s\n' % hex_encode(END_MARKER))

    texts = [b'', b'a', b'secret', b'Passw0rd!', b'12345', b'Gr\xfc\xdfe \x80 \x00 end',
             bytes(range(1, 40)), b'x' * 127, b'The quick brown fox jumps over the lazy dog 0123456789'[:40]]
    lines = ['# Made by make_expected.py from the description of the algorithms; do not edit.',
             '# kind, then hexadecimal fields ("-" for empty)']
    for text in texts:
        if 5 <= len(text) <= 127:
            lines.append('value\t%s\t%s' % (hx(text), scheme_b_scramble(list(text))))
    for text in texts:
        if len(text) <= 39:
            filler = [rng.randrange(256) for _ in range(40)]
            lines.append('text\t%s\t%s\t%s' % (hx(text), hx(filler), hx(scheme_a_scramble(list(text), filler))))
    for text in texts + [b'abcdefg', b'abcdefgh', b'abcdefghi']:
        if len(text) <= 200:
            lines.append('digest\t%s\t%s' % (hx(text), hx(edit_password_digest(list(text), [0]).encode('latin-1'))))
    for text in (b'', b'a', b'ab', b'abc', bytes(range(1, 40)), b'Gr\xfc\xdfe \x80 piece of forty characters..'):
        lines.append('decrypt\t%s\t%s' % (hx(text), hx(encrypt_text(text).encode('latin-1'))))
    with open('expected.txt', 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
