#!/usr/bin/env python3
"""Plays the game headless on a copy of its assets in which one shipped model, sound or picture
is replaced by a mutated one, many times, and counts how each run ended.

    tools/campaign/hostile_assets.py GAME_BINARY ASSETS_DIR GENERATED_DIR OUT_DIR [--runs N] [--jobs J] [--frames F]
                                     [--seed-base B] [--only PATH_PART]

GAME_BINARY is the sanitized build's game (build/test/app/grimhold); ASSETS_DIR the checkout's
assets/, GENERATED_DIR the build's generated sounds and textures (build/test/assets/generated).
Each run gets its own asset folder (hard links, the mutated file a real copy), data folder and
working folder, and plays --scene Game for F frames. A run is
  clean error  the game exited 0, the scene loaded, and the log names the mutated file,
  harmless     the game exited 0, the scene loaded, and nothing was logged beyond a clean run's lines,
  other        anything else: a sanitizer report, a non-zero exit, a hang, the scene failing to
               load, or a file written outside the run's data folder.
Prints a table by kind (model, sound, picture) and keeps every "other" run's log in OUT_DIR.
"""
import argparse, concurrent.futures, json, os, random, re, shutil, struct, subprocess, sys, zlib

INTERESTING_U32 = [0, 1, 2, 3, 4, 0x7f, 0xff, 0x100, 0x4000, 0xffff, 0x10000, 0x7fffffff, 0x80000000,
                   0xfffffffe, 0xffffffff, 0x7fc00000, 0x7f800000, 16384 << 16]
INTERESTING_NUM = [0, -1, 1, 3, 255, 65535, 2147483647, 4294967295, 4611686018427387905, 18446744073709551615,
                   1e300, -1e300, 0.5]
ESCAPES = ["../../../../../../../../etc/hostname", "/etc/hostname", "../../../outside.png", "..", "data:,",
           "data:image/png;base64,AAAA", "beside.png", "%2e%2e/%2e%2e/etc/hostname"]


def mutate_bytes(b, rng):
    b = bytearray(b)
    for _ in range(rng.randint(1, 8)):
        op = rng.randrange(6)
        if not b:
            b += bytes([rng.randrange(256)])
        if op == 0:
            b[rng.randrange(len(b))] = rng.randrange(256)
        elif op == 1 and len(b) >= 4:
            i = rng.randrange(len(b) - 3)
            b[i:i + 4] = struct.pack('<I', rng.choice(INTERESTING_U32))
        elif op == 2:
            del b[rng.randrange(len(b)):]
        elif op == 3:
            i = rng.randrange(len(b)); n = rng.randint(1, 64)
            del b[i:i + n]
        elif op == 4:
            i = rng.randrange(len(b)); j = rng.randrange(len(b))
            b[i:i] = b[j:j + rng.randint(1, 256)]
        else:
            i = rng.randrange(len(b))
            b[i] ^= 1 << rng.randrange(8)
    return bytes(b)


def glb_parts(b):
    if len(b) < 20 or b[:4] != b'glTF':
        return None
    jl = struct.unpack_from('<I', b, 12)[0]
    js = b[20:20 + jl]
    rest = b[20 + jl:]
    bin_ = rest[8:] if len(rest) >= 8 else b''
    try:
        return json.loads(js), bin_
    except Exception:
        return None


def glb_pack(doc, bin_):
    j = json.dumps(doc).encode(); j += b' ' * ((4 - len(j) % 4) % 4)
    out = struct.pack('<I', len(j)) + b'JSON' + j
    if bin_:
        bin_ = bin_ + b'\0' * ((4 - len(bin_) % 4) % 4)
        out += struct.pack('<I', len(bin_)) + b'BIN\0' + bin_
    return b'glTF' + struct.pack('<II', 2, 12 + len(out)) + out


def mutate_json(doc, rng):
    # Collect every (container, key) holding a number or a string, then change a few.
    spots = []
    def walk(v):
        if isinstance(v, dict):
            for k, x in v.items():
                if isinstance(x, (int, float, str)) and not isinstance(x, bool): spots.append((v, k))
                walk(x)
        elif isinstance(v, list):
            for i, x in enumerate(v):
                if isinstance(x, (int, float)) and not isinstance(x, bool): spots.append((v, i))
                walk(x)
    walk(doc)
    for _ in range(rng.randint(1, 4)):
        if not spots: break
        c, k = rng.choice(spots)
        if isinstance(c[k], str):
            c[k] = rng.choice(ESCAPES) if (k == 'uri' or rng.random() < 0.3) else c[k][::-1]
        else:
            c[k] = rng.choice(INTERESTING_NUM)
    if rng.random() < 0.2 and isinstance(doc.get('images'), list):
        doc['images'].append({'uri': rng.choice(ESCAPES)})
        doc.setdefault('textures', []).append({'source': len(doc['images']) - 1})
        for m in doc.get('materials', [])[:1]:
            m.setdefault('pbrMetallicRoughness', {})['baseColorTexture'] = {'index': len(doc['textures']) - 1}
    return doc


def mutate_model(b, rng):
    parts = glb_parts(b)
    r = rng.random()
    if parts and r < 0.55:
        doc, bin_ = parts
        return glb_pack(mutate_json(doc, rng), bin_)
    if parts and r < 0.75:
        doc, bin_ = parts
        bin_ = bytearray(bin_)
        for _ in range(rng.randint(1, 16)):  # floats, joint indices among them, turned NaN or huge
            if len(bin_) >= 4:
                i = rng.randrange(len(bin_) // 4) * 4
                bin_[i:i + 4] = struct.pack('<I', rng.choice([0x7fc00000, 0x7f800000, 0xff800000, 0x4b000000]))
        return glb_pack(doc, bytes(bin_))
    return mutate_bytes(b, rng)


def png_chunks(b):
    if b[:8] != b'\x89PNG\r\n\x1a\n': return None
    out, i = [], 8
    while i + 8 <= len(b):
        n = struct.unpack_from('>I', b, i)[0]
        out.append([b[i + 4:i + 8], b[i + 8:i + 8 + n]])
        i += 12 + n
    return out


def png_pack(chunks, fix_crc=True):
    out = b'\x89PNG\r\n\x1a\n'
    for t, d in chunks:
        crc = zlib.crc32(t + d) & 0xffffffff if fix_crc else 0
        out += struct.pack('>I', len(d)) + t + d + struct.pack('>I', crc)
    return out


def mutate_picture(b, rng):
    chunks = png_chunks(b)
    r = rng.random()
    if chunks and chunks[0][0] == b'IHDR' and r < 0.4:
        ihdr = bytearray(chunks[0][1])
        w, h = struct.unpack_from('>II', ihdr)
        choice = rng.randrange(5)
        if choice == 0: w = h = 16384
        elif choice == 1: w, h = rng.choice([0, 1, 4097, 65536, 0x7fffffff]), h
        elif choice == 2: w, h = w, rng.choice([0, 1, 4097, 65536, 0x7fffffff])
        elif choice == 3: ihdr[8] = rng.choice([1, 2, 4, 16, 7])       # bit depth
        else: ihdr[9] = rng.choice([0, 2, 3, 4, 6, 5])                 # colour type
        struct.pack_into('>II', ihdr, 0, w, h)
        chunks[0][1] = bytes(ihdr)
        return png_pack(chunks, fix_crc=rng.random() < 0.5)
    if chunks and r < 0.7:
        idat = [c for c in chunks if c[0] == b'IDAT']
        if idat:
            c = rng.choice(idat)
            c[1] = mutate_bytes(c[1], rng)
            return png_pack(chunks)
    return mutate_bytes(b, rng)


def wav_chunks(b):
    if len(b) < 12 or b[:4] != b'RIFF' or b[8:12] != b'WAVE': return None
    out, i = [], 12
    while i + 8 <= len(b):
        n = struct.unpack_from('<I', b, i + 4)[0]
        out.append([b[i:i + 4], b[i + 8:i + 8 + n]])
        i += 8 + n + (n & 1)
    return out


def wav_pack(chunks, sizes=None):
    body = b'WAVE'
    for k, (t, d) in enumerate(chunks):
        n = sizes[k] if sizes and k in sizes else len(d)
        body += t + struct.pack('<I', n) + d + (b'\0' if len(d) & 1 else b'')
    return b'RIFF' + struct.pack('<I', len(body)) + body


def mutate_sound(b, rng):
    chunks = wav_chunks(b)
    r = rng.random()
    if chunks and r < 0.7:
        fmt = next((c for c in chunks if c[0] == b'fmt '), None)
        data = next((c for c in chunks if c[0] == b'data'), None)
        choice = rng.randrange(7)
        sizes = {}
        if choice == 0 and data: data[1] = data[1][:rng.choice([0, 1, 2, 3])]     # no whole frame
        elif choice == 1 and fmt:
            f = bytearray(fmt[1]); struct.pack_into('<H', f, 2, rng.choice([0, 3, 8, 65535])); fmt[1] = bytes(f)   # channels
        elif choice == 2 and fmt:
            f = bytearray(fmt[1]); struct.pack_into('<H', f, 14, rng.choice([0, 1, 7, 12, 64, 65535])); fmt[1] = bytes(f)  # bits
        elif choice == 3 and fmt:
            f = bytearray(fmt[1]); struct.pack_into('<I', f, 4, rng.choice([0, 1, 0x7fffffff, 0xffffffff])); fmt[1] = bytes(f)  # rate
        elif choice == 4 and fmt: fmt[1] = fmt[1][:rng.choice([0, 2, 8, 15])]   # fmt cut short
        elif choice == 5: chunks = [c for c in chunks if c[0] != rng.choice([b'fmt ', b'data'])]
        elif data: sizes[chunks.index(data)] = rng.choice([0xffffffff, 0x7fffffff, len(data[1]) * 4 + 1])  # claims more
        return wav_pack(chunks, sizes)
    return mutate_bytes(b, rng)


KINDS = {
    'model': (lambda a, g: [os.path.join('models', f) for f in sorted(os.listdir(os.path.join(a, 'models'))) if f.endswith('.glb')],
              mutate_model),
    'sound': (lambda a, g: [os.path.join('generated', 'sounds', f) for f in sorted(os.listdir(os.path.join(g, 'sounds')))],
              mutate_sound),
    'picture': (lambda a, g: ['lightmaps/House.png'] * 3 +
                [os.path.join('generated', 'textures', f) for f in sorted(os.listdir(os.path.join(g, 'textures'))) if f.endswith('.png')],
                mutate_picture),
}


def used_by_game(base, files):
    """The files whose name the game scene, its templates or its animators give (the ones it loads)."""
    text = ''
    for sub in ('scenes', 'templates', 'animators', 'animations', 'materials'):
        for root, _, fs in os.walk(os.path.join(base, sub)):
            for f in fs:
                if f.endswith('.json'):
                    with open(os.path.join(root, f), errors='replace') as h: text += h.read()
    used = [f for f in files if re.search(r'"%s[/"]' % re.escape(os.path.splitext(os.path.basename(f))[0]), text)]
    return used or files


def tree(d):
    out = set()
    for root, dirs, files in os.walk(d):
        for f in files: out.add(os.path.relpath(os.path.join(root, f), d))
    return out


def run_one(args, base, kind, rel, seed, baseline):
    rng = random.Random(seed)
    run = os.path.join(args.out, 'runs', f'{kind}-{seed}')
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    assets = os.path.join(run, 'assets')
    subprocess.run(['cp', '-al', base, assets], check=True)
    target = os.path.join(assets, rel)
    with open(target, 'rb') as f: original = f.read()
    mutated = KINDS[kind][1](original, rng)
    os.unlink(target)  # a hard link: the shipped bytes stay as they are
    with open(target, 'wb') as f: f.write(mutated)
    before = tree(assets)
    data = os.path.join(run, 'data'); os.makedirs(data)
    work = os.path.join(run, 'work'); os.makedirs(work)
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=1:abort_on_error=1', UBSAN_OPTIONS='print_stacktrace=1:halt_on_error=1')
    cmd = [os.path.abspath(args.game), '--headless', '--frames', str(args.frames), '--scene', 'Game', '--assets', assets,
           '--data-dir', data, '--seed', '1']
    try:
        p = subprocess.run(cmd, cwd=work, env=env, capture_output=True, text=True, errors='replace', timeout=180)
        out, rc = p.stdout + p.stderr, p.returncode
    except subprocess.TimeoutExpired as e:
        out, rc = (e.stdout or b'').decode(errors='replace') + (e.stderr or b'').decode(errors='replace'), 'timeout'
    written = sorted((tree(assets) - before) | set(os.path.relpath(os.path.join(r, f), work) for r, _, fs in os.walk(work) for f in fs))
    name = os.path.basename(rel)
    stem = os.path.splitext(name)[0]
    new_lines = [l for l in out.splitlines() if l.startswith(('[warning]', '[error]')) and l not in baseline]
    sanitizer = re.search(r'AddressSanitizer|LeakSanitizer|runtime error|UndefinedBehaviorSanitizer', out)
    loaded = 'Scene Game loaded' in out
    if rc == 0 and not sanitizer and loaded and not written:
        verdict = 'clean error' if any(name in l or f'"{stem}"' in l or f'"{stem}/' in l for l in new_lines) else \
                  ('harmless' if not new_lines else 'other')
    else:
        verdict = 'other'
    if verdict == 'other':
        with open(os.path.join(args.out, f'other-{kind}-{seed}.log'), 'w') as f:
            f.write(f'{kind} {rel} seed {seed} rc {rc} loaded {loaded} written {written}\n{out}')
        shutil.copy(target, os.path.join(args.out, f'other-{kind}-{seed}-{name}'))
    shutil.rmtree(run, ignore_errors=True)
    first = new_lines[0][:160] if new_lines else ''
    return kind, rel, seed, verdict, first


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('game'); ap.add_argument('assets'); ap.add_argument('generated'); ap.add_argument('out')
    ap.add_argument('--runs', type=int, default=300); ap.add_argument('--jobs', type=int, default=4)
    ap.add_argument('--frames', type=int, default=5); ap.add_argument('--kinds', default='model,sound,picture')
    ap.add_argument('--seed-base', type=int, default=0, help='another base gives other mutations')
    ap.add_argument('--only', default='', help='mutate only the files whose path contains this (models/Enemy.glb)')
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    # A copy of the game, so that a rebuild meanwhile changes nothing of the campaign.
    game = os.path.join(args.out, 'grimhold')
    shutil.copy2(args.game, game)
    args.game = game
    base = os.path.join(args.out, 'base')
    shutil.rmtree(base, ignore_errors=True)
    shutil.copytree(args.assets, base)
    shutil.rmtree(os.path.join(base, 'generated'), ignore_errors=True)
    shutil.copytree(args.generated, os.path.join(base, 'generated'))
    # The lines of a run on the shipped assets, which every run prints.
    data = os.path.join(args.out, 'baseline-data'); shutil.rmtree(data, ignore_errors=True); os.makedirs(data)
    p = subprocess.run([args.game, '--headless', '--frames', str(args.frames), '--scene', 'Game', '--assets', base,
                        '--data-dir', data, '--seed', '1'], capture_output=True, text=True)
    baseline = set(l for l in (p.stdout + p.stderr).splitlines() if l.startswith(('[warning]', '[error]')))
    assert p.returncode == 0 and 'Scene Game loaded' in p.stdout + p.stderr, p.stdout + p.stderr
    jobs = []
    for kind in args.kinds.split(','):
        files = used_by_game(base, KINDS[kind][0](base, os.path.join(base, 'generated')))
        files = [f for f in files if args.only in f] or files
        for i in range(args.runs):
            seed = args.seed_base + 1000 * (list(KINDS).index(kind) + 1) + i
            jobs.append((kind, files[random.Random(seed).randrange(len(files))], seed))
    counts = {}
    examples = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
        for kind, rel, seed, verdict, first in ex.map(lambda j: run_one(args, base, j[0], j[1], j[2], baseline), jobs):
            counts.setdefault(kind, {}).setdefault(verdict, 0)
            counts[kind][verdict] += 1
            if verdict == 'clean error': examples.setdefault(kind, []).append(first)
    print(f"{'kind':8} {'runs':>5} {'clean error':>12} {'harmless':>9} {'other':>6}")
    for kind, c in counts.items():
        print(f"{kind:8} {sum(c.values()):5} {c.get('clean error', 0):12} {c.get('harmless', 0):9} {c.get('other', 0):6}")
    for kind, lines in examples.items():
        for l in sorted(set(lines))[:4]: print(f'  {kind}: {l}')
    return 1 if any(c.get('other') for c in counts.values()) else 0


if __name__ == '__main__':
    sys.exit(main())
