#!/usr/bin/env bash
# make-seeds.sh OUTDIR - writes a small seed corpus for every fuzz target into
# OUTDIR/<target>/ (made fresh). Every seed is generated here; nothing is
# committed. The layout of each seed follows its target's input format (see
# the comment at the top of each *Fuzz.cpp).
set -euo pipefail
out=${1:?usage: make-seeds.sh OUTDIR}
rm -rf "$out"
mkdir -p "$out"

python3 - "$out" <<'PY'
import io, os, struct, sys, zipfile

out = sys.argv[1]

def put(target, name, data):
    d = os.path.join(out, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode('latin-1')
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)

def text(s, limit=255):
    b = s.encode('latin-1') if isinstance(s, str) else s
    b = b[:limit]
    return bytes([len(b)]) + b

# fuzz_regex: length-prefixed pattern, then the text.
regex = [
    ('abc', 'xxabcxx'), ('a*b', 'aaab'), ('(a|aa)*b', 'a' * 30), ('(a+)+b', 'a' * 30),
    ('^[0-9]+$', '12345'), ('[^a-z]x', 'Ax'), ('a.c', 'abc'), ('(ab|cd)e', 'cde'),
    ('x?y+z*', 'yyz'), ('\\(', '('), ('[a-]', '-'), ('[]]', ']'), ('(((a)))', 'a'),
    ('a|b|c|d', 'd'), ('(a*)(b*)c', 'aabbc'), ('[[:alpha:]]', 'q'), ('$', 'end'),
    ('^', ''), ('(', 'x'), ('a**', 'a'), ('[z-a]', 'q'), ('\\', ''),
    ('(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)', 'abcdefghij'), ('.*foo.*bar', 'xfooybarz'),
]
for i, (p, t) in enumerate(regex):
    put('fuzz_regex', 'seed%02d' % i, text(p) + t.encode('latin-1'))

# fuzz_line_reader: mode (bit 1: through TlnOpenFd, bits 2-7 the share of
# the file handed over, in 63ths), size count, sizes (16 bits, -8 .. 9000
# after subtracting 8), file bytes.
def sizes(*ns):
    return bytes([len(ns) - 1]) + b''.join(struct.pack('<H', n + 8) for n in ns)
lines = [
    (0, (4096,), b'a\r\nb\r\n'), (0, (4096,), b'a\nb'), (0, (4096,), b'a\n\x1ab'),
    (0, (4096,), b'x' * 5000), (0, (4096,), b'x' * 4095 + b'\n'), (0, (2, 1, 3), b'ab\r\ncd\rx\n'),
    (1, (10,), b'bin\r\nary\x1a\n'), (0, (0, -1, 5), b'q\x00w\ne'), (0, (4097,), b'y' * 4095 + b'\r\n'),
    (0, (7, 4096), b'\r' * 20 + b'\n'), (0, (1,), b'abc'),
    # Across the reader's 64 KiB fill: a CR LF split by it, a lone CR at its
    # end, a Ctrl-Z just after it.
    (0, (4096, 9000), b'x' * 65535 + b'\r\nafter\n'), (0, (100,), b'y' * 65535 + b'\rz\n'),
    (0, (65,), b'w' * 65536 + b'\x1atail'), (1, (4096,), b'b' * 65535 + b'\r\n'),
    # Handed over: half a file ending in a CR LF, a whole file said to be
    # whole, more than one fill of bytes.
    (2 | 31 << 2, (4096,), b'ab\r\ncd\r\nef\r'), (2 | 63 << 2, (4096,), b'one\ntwo\r'),
    (3 | 40 << 2, (4096, 9000), b'x' * 70000 + b'\r\nafter\n'),
]
for i, (mode, ns, body) in enumerate(lines):
    put('fuzz_line_reader', 'seed%02d' % i, bytes([mode]) + sizes(*ns) + body)

# fuzz_ini_file: write count, (section, key, value) each length-prefixed, file.
ini_files = [
    b'[General]\r\nKey=Value\r\n',
    b'\xef\xbb\xbf[A]\nx = "quoted" \ny=\'q\'\n[a]\nx=dup\n',
    b'; comment\r\nloose=1\r\n[S]\r\n\r\nk=v\rk2=v2',
    b'[Sec]]\nname=  padded  \n[Other]\n',
]
writes = [
    [('General', 'Key', 'New')], [('A', 'x', '  blanks  '), ('b', 'new', '"wholly"')],
    [('S', 'k', 'line\r\nbreak'), ('Fresh', 'K', 'x' * 300)], [('Sec]', 'name', ''), ('', 'k', 'v')],
]
for i, (f, ws) in enumerate(zip(ini_files, writes)):
    body = bytes([len(ws)]) + b''.join(text(s) + text(k) + text(v) for s, k, v in ws) + f
    put('fuzz_ini_file', 'seed%02d' % i, body)

# fuzz_registry_file: key, value name, type byte, value, then the file.
reg_files = [
    'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Lintrove\\Lintrove\\Current Version\\General]\r\n'
    '"Expert Mode"=dword:00000000\r\n"Editor Command"="xdg-open $f"\r\n\r\n',
    'REGEDIT4\n[HKEY_CURRENT_USER\\A\\B]\n@="default"\n"bin"=hex:01,02,\\\n  03\n"q"="a\\"b\\\\c"\n',
    'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Cut]\r\n"half"="no end',
    'not a registry file\r\n',
    '\xef\xbb\xbfREGEDIT4\r\n; comment\r\n[HKEY_CURRENT_USER\\x]\r\n"d"=DWORD:FFFFFFFF\r\n[hkey_current_user\\X\\y]\r\n',
]
for i, f in enumerate(reg_files):
    body = text('Software\\Lintrove\\Lintrove\\Current Version\\General') + text('Value') + b'\x01' + text('v') + f.encode('latin-1')
    put('fuzz_registry_file', 'seed%02d' % i, body)

# fuzz_par_file: a parameter file as the program writes it.
par = ('[General Search Parameters]\r\nShow Log=False\r\nSearch String=hello world\r\n'
       'Match Case=True\r\nSearch Mode=0\r\nDate Filter Mode=3\r\nMin Date=01/02/2003\r\n'
       'Max Date=12/31/2030\r\nGreater Than Days=7\r\nField Number=-5\r\nSeparator Char=Tab\r\n\r\n'
       '[Active File Specifications]\r\n0=*.txt\r\n1="*.c p"\r\n\r\n'
       '[Active Directory Specifications]\r\n0=/tmp\r\n1=\r\n2=/after/gap\r\n')
put('fuzz_par_file', 'seed00', par)
put('fuzz_par_file', 'seed01', '[General Search Parameters]\nMin Date=99/99/99\nMax Date=1/1/1\nSearch Mode=300\n')
put('fuzz_par_file', 'seed02', '')

# fuzz_parse_list
for i, s in enumerate(['*.txt *.c', '"a b" c', 'x"y z"w', '""  ""', '  "unclosed', '\t a \t', 'a""b']):
    put('fuzz_parse_list', 'seed%02d' % i, s)

# fuzz_command_line: NUL-separated, the first piece is the current folder.
for i, ps in enumerate([
        ['/home/u', '-r', '-m-', 'needle', '*.txt', '/src'],
        ['/cwd', '-Fsaved.par'], ['/cwd', '-P/some folder'], ['/cwd', '-', '/abs', '*.c'],
        ['/cwd', '-s', '-q', '-x', 'only-one'], ['', 'a', 'b', 'c', 'd']]):
    put('fuzz_command_line', 'seed%02d' % i, '\0'.join(ps))

# fuzz_link_decoder: line (two words), column (one word), then the text.
for i, s in enumerate(['openfile?/tmp/a%20b.txt&12|3', '/home/\xe9t\xe9/x y', 'openfile?&|',
                       'TogglePlain', 'openfile?x&99999999999|1', '%zz%4', 'SMW3']):
    put('fuzz_link_decoder', 'seed%02d' % i, b'\x01\x00\x02\x00\x03\x00' + s.encode('latin-1'))

# fuzz_zip_members: pattern selector, then the archive.
def archive(members, method=zipfile.ZIP_DEFLATED):
    b = io.BytesIO()
    with zipfile.ZipFile(b, 'w', method) as z:
        for name, data in members:
            if name.endswith('@link'):
                info = zipfile.ZipInfo(name[:-5])
                info.external_attr = (0o120777 << 16)
                z.writestr(info, data)
            else:
                z.writestr(name, data)
    return b.getvalue()
zips = [
    archive([('a.txt', 'alpha\n'), ('sub/b.txt', 'beta\n'), ('sub/', '')]),
    archive([('../evil.txt', 'x'), ('/abs.txt', 'y'), ('.', 'z'), ('dir/..', 'w')], zipfile.ZIP_STORED),
    archive([('same.txt', 'one'), ('x/same.txt', 'two'), ('link@link', '/etc/passwd')]),
    archive([('inner.zip', archive([('deep.txt', 'deep')])), ('a\\back.txt', 'bs')]),
    archive([('big.txt', 'z' * 3000)]),
]
for i, z in enumerate(zips):
    put('fuzz_zip_members', 'seed%02d' % i, bytes([i]) + z)
    # fuzz_zip_search: the same archives; the selector picks text and specs.
    put('fuzz_zip_search', 'seed%02d' % i, bytes([i * 37]) + z)
PY
echo "seeds in $out: $(find "$out" -type f | wc -l) files"
