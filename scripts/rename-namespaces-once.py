#!/usr/bin/env python3
"""Moves the code of overlays/ and imagery/ out of `namespace pictures` into
`namespace overlays` and `namespace imagery`, and rewrites the rest of the
tree to match. Idempotent: run it again on a tree that already went through
it (or on one where new uses of pictures::X appeared) and it fixes only
what is still left.

Usage: rename-namespaces-once.py [ROOT] [--dry-run] [--verbose]

Steps:
 1. The symbols: every name declared at namespace scope directly in
    `namespace pictures` (or already `namespace overlays` / `imagery`) by a
    file of overlays/ or imagery/: classes, structs, unions, enums (and the
    enumerators of unscoped ones), type aliases, typedefs, nested namespaces,
    functions, variables. A name only forward-declared there (a class defined
    elsewhere) keeps its namespace. Names declared in `namespace pictures`
    by the other files stay in pictures.
 2. In overlays/ and imagery/ the blocks `namespace pictures {` (and
    `namespace pictures::x {`) become `namespace overlays {` / `imagery`,
    closing comments included; blocks holding only forward declarations of
    names that stay in pictures are left alone.
 3. Everywhere (every source file of the tree): `pictures::X` becomes
    `overlays::X` / `imagery::X` for every moved X.
 4. Unqualified uses that crossed a namespace border get a using-declaration
    at the top of the namespace block that needs it (the lookup then finds
    the same declarations as before):
      - in overlays/ and imagery/: names that stay in pictures (and names of
        the other moved namespace);
      - in `namespace pictures` blocks of other files: moved names. A block
        of another file that uses moved names of one folder only and no name
        of pictures (forward declarations, tests) is renamed instead.
    Only names declared in a file the current file reaches through its
    includes count.
 5. `using namespace pictures;` gets a `using namespace overlays;` /
    `imagery;` after it where the file uses moved names unqualified; it is
    replaced when the file no longer reaches any `namespace pictures`.
"""
import os
import re
import sys

MOVED_FOLDERS = ('overlays', 'imagery')
OLD = 'pictures'
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc', '.c', '.cxx', '.inl')
SKIP_DIRS = {'.git', 'build', 'node_modules'}
KEYWORDS = set('''alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class
concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype default
delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not nullptr operator or private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct switch template this
thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
final override'''.split())

VERBOSE = False
# Names of namespaces nested in the moved or the old namespace: a
# using-declaration cannot name them, a namespace alias stands in.
NAMESPACE_NAMES = set()


def log(*a):
    if VERBOSE:
        print(*a, file=sys.stderr)


# ---------------------------------------------------------------- lexing

def blank(text, comments=True):
    """The text with comments (unless comments is False), string and
    character literals replaced by blanks (newlines kept), so that positions
    stay the same."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == '/' and i + 1 < n and text[i + 1] == '/':
            j = text.find('\n', i)
            j = n if j < 0 else j
            for k in range(i, j if comments else i):
                out[k] = ' '
            i = j
        elif c == '/' and i + 1 < n and text[i + 1] == '*':
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j if comments else i):
                if out[k] != '\n':
                    out[k] = ' '
            i = j
        elif c == 'R' and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                end = text.find(')' + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                for k in range(i + 1, end):
                    if out[k] != '\n':
                        out[k] = ' '
                i = end
            else:
                i += 1
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # a ' between digits is a digit separator (1'000)
            q = c
            j = i + 1
            while j < n and text[j] != q and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            for k in range(i + 1, min(j, n)):
                out[k] = ' '
            i = j + 1
        else:
            i += 1
    return ''.join(out)


TOKEN = re.compile(r'[A-Za-z_][A-Za-z_0-9]*|::|->|[0-9][0-9A-Za-z_.\']*|\S')


def tokens(blanked):
    """(text, start) of every token; preprocessor lines are skipped."""
    out = []
    pos = 0
    continued = False
    for line in blanked.splitlines(keepends=True):
        directive = continued or line.lstrip().startswith('#')
        if not directive:
            for m in TOKEN.finditer(line):
                out.append((m.group(), pos + m.start()))
        continued = directive and line.rstrip('\n').endswith('\\')
        pos += len(line)
    return out


def is_ident(t):
    return (t[0].isalpha() or t[0] == '_') and t not in KEYWORDS


# ------------------------------------------------------- namespace blocks

class Block:
    """A `namespace X {` block: name ('' anonymous, 'a::b' nested form),
    positions of the name, the opening and the closing brace, its parent."""

    def __init__(self, name, name_start, name_end, open_pos, parent):
        self.name = name
        self.name_start = name_start
        self.name_end = name_end
        self.open = open_pos
        self.close = None
        self.parent = parent
        self.children = []

    def chain(self):
        b, names = self, []
        while b:
            names.append(b.name)
            b = b.parent
        return list(reversed(names))


def parse(text):
    """Namespace blocks of a file, and per token the innermost namespace
    block and how many other braces (class, function, initializer) lie
    between the token and that block."""
    bl = blank(text)
    toks = tokens(bl)
    blocks = []
    stack = []   # Block, None (another brace) or 'extern' (extern "C" {, transparent)
    info = []

    def where():
        others = 0
        for e in reversed(stack):
            if isinstance(e, Block):
                return e, others
            if e is None:
                others += 1
        return None, others

    i = 0
    while i < len(toks):
        t, p = toks[i]
        cur_block, others = where()
        if t == 'namespace' and (i == 0 or toks[i - 1][0] != 'using'):
            j = i + 1
            parts = []
            start = end = None
            while j < len(toks) and (is_ident(toks[j][0]) or toks[j][0] in ('::', 'inline')):
                if toks[j][0] != 'inline':
                    if start is None:
                        start = toks[j][1]
                    end = toks[j][1] + len(toks[j][0])
                    parts.append(toks[j][0])
                j += 1
            if j < len(toks) and toks[j][0] == '{':
                b = Block(''.join(parts), start, end, toks[j][1], cur_block)
                if cur_block:
                    cur_block.children.append(b)
                blocks.append(b)
                for _ in range(i, j + 1):
                    info.append((cur_block, others))
                stack.append(b)
                i = j + 1
                continue
        info.append((cur_block, others))
        if t == '{':
            extern = any(toks[k][0] == 'extern' for k in range(max(0, i - 3), i))
            stack.append('extern' if extern else None)
        elif t == '}' and stack:
            e = stack.pop()
            if isinstance(e, Block):
                e.close = p
        i += 1
    return bl, toks, info, blocks


# ---------------------------------------------------- declarations found

def statements(toks, info, block):
    """Top-level statements (lists of token indices) directly in `block`:
    declarations ending in ';', and definitions ending with their body."""
    stmts = []
    cur = []
    skip_namespace = False
    for idx, (t, p) in enumerate(toks):
        b, others = info[idx]
        if b is not block:
            continue
        if others == 0 and t == 'namespace' and not (cur and toks[cur[-1]][0] == 'using'):
            j = idx + 1
            while j < len(toks) and (is_ident(toks[j][0]) or toks[j][0] in ('::', 'inline')):
                j += 1
            if j < len(toks) and toks[j][0] == '{':
                skip_namespace = True   # a nested namespace: its tokens belong to its own block
                continue
        if skip_namespace:
            if t == '{':
                skip_namespace = False
            continue
        cur.append(idx)
        if t == '}' and others == 1:
            words = strip_template([toks[k][0] for k in cur])
            head = words[:words.index('{')] if '{' in words else words
            is_type = bool(head) and head[0] in ('class', 'struct', 'union', 'enum') and '(' not in head
            if not is_type and '=' not in head:
                stmts.append(cur)   # a function body (or an initializer without '=')
                cur = []
        elif t == ';' and others == 0:
            stmts.append(cur)
            cur = []
    if cur:
        stmts.append(cur)
    return stmts


def strip_template(words):
    while words and words[0] == 'template':
        depth = 0
        k = 1
        while k < len(words):
            if words[k] == '<':
                depth += 1
            elif words[k] == '>':
                depth -= 1
                if depth == 0:
                    break
            k += 1
        words = words[k + 1:]
    return words


def declared_names(words):
    """(names, forward) that a namespace-scope statement declares."""
    # attributes [[...]]
    cleaned = []
    k = 0
    while k < len(words):
        if words[k] == '[' and k + 1 < len(words) and words[k + 1] == '[':
            d = 0
            while k < len(words):
                if words[k] == '[':
                    d += 1
                elif words[k] == ']':
                    d -= 1
                    if d == 0:
                        break
                k += 1
            k += 1
            continue
        cleaned.append(words[k])
        k += 1
    words = strip_template(cleaned)
    if not words:
        return [], False
    if words[0] == 'namespace':
        return [], False   # a namespace alias
    if words[0] in ('using',):
        if len(words) > 2 and words[1] != 'namespace' and words[2] == '=':
            return [words[1]], False
        return [], False
    if words[0] == 'static_assert' or words[0] == 'friend':
        return [], False
    if words[0] == 'typedef':
        body = words[:-1] if words[-1] == ';' else words
        # typedef R (*Name)(...);
        if '(' in body and body[body.index('(') + 1:body.index('(') + 2] == ['*']:
            return [body[body.index('(') + 2]], False
        idents = [w for w in body if is_ident(w)]
        return ([idents[-1]] if idents else []), False
    if words[0] in ('class', 'struct', 'union', 'enum'):
        j = 1
        scoped = False
        if words[0] == 'enum' and j < len(words) and words[j] in ('class', 'struct'):
            scoped = True
            j += 1
        while j < len(words) and (words[j] in ('alignas',) or words[j] == '('):
            j += 1
        name = words[j] if j < len(words) and is_ident(words[j]) else None
        if not name:
            return [], False
        if j + 1 < len(words) and words[j + 1] == '::':
            return [], False   # a nested class defined out of line
        forward = '{' not in words
        names = [name]
        if words[0] == 'enum' and not scoped and '{' in words:
            # enumerators of an unscoped enum live in the namespace too
            body = words[words.index('{') + 1:]
            expect = True
            depth = 0
            for w in body:
                if w in '({[':
                    depth += 1
                elif w in ')}]':
                    if w == '}' and depth == 0:
                        break
                    depth -= 1
                elif w == ',' and depth == 0:
                    expect = True
                    continue
                if expect and depth == 0 and is_ident(w):
                    names.append(w)
                    expect = False
                elif expect and w != ',':
                    expect = False
        return names, forward
    # a function or a variable
    depth = 0
    for k, w in enumerate(words):
        if w == '<':
            depth += 1
        elif w == '>':
            depth = max(0, depth - 1)
        elif w in ('=', '{', ';', '[') and depth == 0:
            break
        elif w == '(' and depth == 0:
            if k > 0 and is_ident(words[k - 1]):
                if k > 1 and words[k - 2] in ('::', 'operator', '~'):
                    return [], False
                return [words[k - 1]], False
            return [], False
    # variable: the identifier before =, {, [ or ;
    k = 0
    depth = 0
    last = None
    while k < len(words):
        w = words[k]
        if w == '<':
            depth += 1
        elif w == '>':
            depth = max(0, depth - 1)
        elif depth == 0 and w in ('=', '{', ';', '['):
            break
        elif depth == 0 and w == ',':
            pass
        elif is_ident(w):
            last = (w, k)
        k += 1
    if last and not (last[1] > 0 and words[last[1] - 1] == '::'):
        return [last[0]], False
    return [], False


# -------------------------------------------------------------- the tree

def source_files(root):
    for base, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith('build'))
        for name in sorted(names):
            if name.endswith(SOURCE_EXT):
                yield os.path.relpath(os.path.join(base, name), root)


def folder_of(path):
    return path.split('/', 1)[0]


INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = list(source_files(root))
        self.text = {}
        for f in self.files:
            with open(os.path.join(root, f), encoding='utf-8', errors='surrogateescape') as h:
                self.text[f] = h.read()
        self.fileset = set(self.files)
        self._closure = {}

    def includes(self, f):
        out = []
        for inc in INCLUDE.findall(self.text[f]):
            for cand in (inc, os.path.normpath(os.path.join(os.path.dirname(f), inc))):
                if cand in self.fileset:
                    out.append(cand)
                    break
        return out

    def closure(self, f):
        if f not in self._closure:
            seen = {f}
            stack = [f]
            while stack:
                for h in self.includes(stack.pop()):
                    if h not in seen:
                        seen.add(h)
                        stack.append(h)
            self._closure[f] = seen
        return self._closure[f]


def home_namespace(path):
    top = folder_of(path)
    return top if top in MOVED_FOLDERS else None


def collect(tree):
    """moved: name -> home namespace; declared_in: (ns, name) -> files;
    staying: names declared in namespace pictures outside the moved folders."""
    moved = {}
    forward_only = {}
    declared_in = {}
    staying = set()
    parsed = {}
    for f in tree.files:
        text = tree.text[f]
        if 'namespace' not in text:
            continue
        parsed[f] = parse(text)
    for f, (bl, toks, info, blocks) in parsed.items():
        home = home_namespace(f)
        for b in blocks:
            if b.parent is not None:
                continue
            first = b.name.split('::')[0]
            if first == OLD or (home and first == home):
                ns = OLD if (first == OLD and not home) else (home or OLD)
                # nested namespace form: pictures::x  -> x is the symbol
                if '::' in b.name:
                    sym = b.name.split('::')[1]
                    NAMESPACE_NAMES.add(sym)
                    declared_in.setdefault((ns, sym), set()).add(f)
                    if home:
                        moved[sym] = home
                    else:
                        staying.add(sym)
                    continue
                for child in b.children:
                    if child.name and '::' not in child.name:
                        NAMESPACE_NAMES.add(child.name)
                        declared_in.setdefault((ns, child.name), set()).add(f)
                        if home:
                            moved[child.name] = home
                        else:
                            staying.add(child.name)
                for st in statements(toks, info, b):
                    words = [toks[k][0] for k in st]
                    names, forward = declared_names(words)
                    for name in names:
                        if home and forward:
                            forward_only.setdefault(name, set()).add(f)
                            continue
                        declared_in.setdefault((ns, name), set()).add(f)
                        if home:
                            if name in moved and moved[name] != home:
                                print(f'warning: {name} declared in both overlays and imagery ({f})', file=sys.stderr)
                            moved.setdefault(name, home)
                        else:
                            staying.add(name)
    # A class only forward-declared in a moved folder, defined elsewhere, stays.
    for name, files in forward_only.items():
        if name not in moved:
            for f in files:
                declared_in.setdefault((OLD, name), set()).add(f)
    return moved, declared_in, staying, parsed


def reachable(tree, f, ns, name, declared_in):
    files = declared_in.get((ns, name))
    if not files:
        return False
    return bool(files & tree.closure(f))


# ------------------------------------------------------------ rewriting

QUALIFIED = re.compile(r'(?<![A-Za-z0-9_])(' + OLD + r')(\s*::\s*)([A-Za-z_][A-Za-z_0-9]*)')


def rewrite_qualified(text, moved):
    bl = blank(text, comments=False)   # comments that name them follow too
    edits = []
    for m in QUALIFIED.finditer(bl):
        name = m.group(3)
        if name in moved:
            edits.append((m.start(1), m.end(1), moved[name]))
    return apply(text, edits), len(edits)


def apply(text, edits):
    for s, e, r in sorted(edits, reverse=True):
        text = text[:s] + r + text[e:]
    return text


CLOSE_COMMENT = re.compile(r'//\s*namespace\s+' + OLD + r'\b')


def unqualified_uses(toks, info, block):
    """Identifiers used in the block (anywhere inside it) without a
    qualification: not after ::, ., ->, and not the name of a namespace."""
    used = {}
    for idx, (t, p) in enumerate(toks):
        b = info[idx][0]
        inside = False
        while b is not None:
            if b is block:
                inside = True
                break
            b = b.parent
        if not inside or not is_ident(t):
            continue
        prev = toks[idx - 1][0] if idx else ''
        if prev in ('::', '.', '->', 'namespace', '~'):
            continue
        used.setdefault(t, []).append(p)
    return used


def using_lines(existing_text, names_by_ns, indent=''):
    lines = []
    for ns in sorted(names_by_ns):
        for name in sorted(names_by_ns[ns]):
            if name in NAMESPACE_NAMES:
                decl = f'namespace {name} = {ns}::{name};'
                there = r'\bnamespace\s+' + name + r'\s*=\s*' + ns + r'\s*::\s*' + name + r'\s*;'
            else:
                decl = f'using {ns}::{name};'
                there = r'\busing\s+' + ns + r'\s*::\s*' + name + r'\s*;'
            if not re.search(there, existing_text):
                lines.append(indent + decl)
    return lines


def insert_after_open(text, open_pos, lines):
    """Inserts the lines after the line holding the block's opening brace,
    followed by a blank line."""
    if not lines:
        return text
    eol = text.find('\n', open_pos)
    eol = len(text) if eol < 0 else eol + 1
    # keep a blank line after the block's opening when there is one
    block = ''.join(l + '\n' for l in lines)
    nxt = text[eol:eol + 1]
    if nxt == '\n':
        return text[:eol] + '\n' + block + text[eol:]
    return text[:eol] + '\n' + block + '\n' + text[eol:]


def process_file(tree, f, moved, declared_in, staying, namespaces_with_old):
    text = tree.text[f]
    changed = False
    home = home_namespace(f)

    # step 3: qualified uses
    text, n = rewrite_qualified(text, moved)
    changed |= n > 0

    # step 2 and 4 need the blocks of the (rewritten) text
    bl, toks, info, blocks = parse(text)
    edits = []
    inserts = []   # (open_pos, lines)
    top_blocks = [b for b in blocks if b.parent is None]

    header = f.endswith(('.h', '.hpp', '.inl'))

    def names_needed(block, wanted):
        """wanted(name) -> namespace or None, for each unqualified use. In a
        header the uses are qualified on the spot (a using-declaration there
        would hand the name on to every includer); the rest is returned."""
        need = {}
        for name, places in unqualified_uses(toks, info, block).items():
            ns = wanted(name)
            if ns and reachable(tree, f, ns, name, declared_in):
                if header:
                    for pos in places:
                        edits.append((pos, pos, ns + '::'))
                else:
                    need.setdefault(ns, set()).add(name)
        return need

    if home:
        renamed = []   # (block, name after the rename)
        for b in top_blocks:
            first = b.name.split('::')[0]
            if first not in (OLD, home):
                continue
            if first == OLD:
                # a block of forward declarations of names that stay: leave it
                decls = []
                for st in statements(toks, info, b):
                    decls.append(declared_names([toks[k][0] for k in st]))
                decls = [d for d in decls if d[0]]
                if decls and not b.children and \
                        all(fw and all(nm not in moved for nm in names) for names, fw in decls):
                    continue
                edits.append((b.name_start, b.name_start + len(OLD), home))
            # closing comment on the line of the closing brace
            if b.close is not None:
                eol = text.find('\n', b.close)
                eol = len(text) if eol < 0 else eol
                m = CLOSE_COMMENT.search(text, b.close, eol)
                if m:
                    s = m.start() + m.group().rindex(OLD)
                    edits.append((s, s + len(OLD), home))
            renamed.append((b, home + b.name[len(first):]))

        # names this file declares in anonymous namespaces: its own helpers
        own = set()
        for b in blocks:
            if b.name == '':
                for st in statements(toks, info, b):
                    own.update(declared_names([toks[k][0] for k in st])[0])

        def wanted(name):
            if name in own:
                return None
            if moved.get(name) == home:
                # declared here too; the pictures overloads (if any) join in
                return OLD if name in staying else None
            if name in moved:
                return moved[name]
            if name in staying:
                return OLD
            return None

        firsts = {}
        for b, full in renamed:
            need = names_needed(b, wanted)
            first, acc = firsts.setdefault(full, (b, {}))
            for ns, names in need.items():
                acc.setdefault(ns, set()).update(names)
        for full, (b, need) in firsts.items():
            lines = using_lines(text, need)
            if lines:
                inserts.append((b.open, lines))
    else:
        # blocks of namespace pictures elsewhere
        first_old = None
        need = {}
        for b in top_blocks:
            if b.name != OLD:
                continue
            uses = unqualified_uses(toks, info, b)
            moved_uses = {}
            old_uses = False
            for name in uses:
                if name in moved and reachable(tree, f, moved[name], name, declared_in):
                    moved_uses.setdefault(moved[name], set()).add(name)
                if name in staying and (name not in moved) and reachable(tree, f, OLD, name, declared_in):
                    old_uses = True
            # a block that declares names of its own in pictures keeps them there
            own = []
            for st in statements(toks, info, b):
                names, forward = declared_names([toks[k][0] for k in st])
                own += [nm for nm in names if nm not in moved]
            if len(moved_uses) == 1 and not old_uses and not own and not b.children:
                target = next(iter(moved_uses))
                edits.append((b.name_start, b.name_start + len(OLD), target))
                if b.close is not None:
                    eol = text.find('\n', b.close)
                    eol = len(text) if eol < 0 else eol
                    m = CLOSE_COMMENT.search(text, b.close, eol)
                    if m:
                        s = m.start() + m.group().rindex(OLD)
                        edits.append((s, s + len(OLD), target))
                continue
            if moved_uses and header:
                for ns, names in moved_uses.items():
                    for name in names:
                        for pos in uses[name]:
                            edits.append((pos, pos, ns + '::'))
            elif moved_uses:
                if first_old is None:
                    first_old = b
                for ns, names in moved_uses.items():
                    need.setdefault(ns, set()).update(names)
        if first_old is not None:
            lines = using_lines(text, need)
            if lines:
                inserts.append((first_old.open, lines))

    # step 5: using namespace pictures;
    for m in re.finditer(r'^([ \t]*)using\s+namespace\s+' + OLD + r'\s*;[ \t]*\n', bl, re.M):
        indent = m.group(1)
        # the names the file uses unqualified after the directive
        rest_uses = set()
        for idx, (t, p) in enumerate(toks):
            if p > m.end() and is_ident(t) and (idx == 0 or toks[idx - 1][0] not in ('::', '.', '->')):
                rest_uses.add(t)
        homes = set()
        for name in rest_uses:
            if name in moved and reachable(tree, f, moved[name], name, declared_in):
                homes.add(moved[name])
        lines = []
        for ns in sorted(homes):
            if not re.search(r'\busing\s+namespace\s+' + ns + r'\s*;', text):
                lines.append(f'{indent}using namespace {ns};\n')
        # what the file has included when the directive comes
        before = set()
        for inc in INCLUDE.finditer(text, 0, m.start()):
            for cand in (inc.group(1), os.path.normpath(os.path.join(os.path.dirname(f), inc.group(1)))):
                if cand in tree.fileset:
                    before |= tree.closure(cand)
                    break
        old_left = any(OLD in namespaces_with_old.get(g, ()) for g in before) or \
            any(blk.name.split('::')[0] == OLD and blk.open < m.start() for blk in blocks)
        if not old_left:
            # nothing of pictures is reachable any more: replace the directive
            edits.append((m.start(), m.end(), ''.join(lines)))
            continue
        if lines:
            edits.append((m.end(), m.end(), ''.join(lines)))

    new = apply(text, edits)
    if inserts:
        # positions shift with the edits before them: recompute through offsets
        shift_edits = sorted(edits)
        def moved_pos(pos):
            d = 0
            for s, e, r in shift_edits:
                if e <= pos:
                    d += len(r) - (e - s)
            return pos + d
        for pos, lines in sorted(inserts, reverse=True):
            new = insert_after_open(new, moved_pos(pos), lines)
    if new != tree.text[f]:
        changed = True
    return new if changed else None


def namespaces_declared(tree):
    """Per file, the top-level namespaces it opens (after the rename)."""
    out = {}
    for f in tree.files:
        names = set()
        bl = blank(tree.text[f])
        for m in re.finditer(r'\bnamespace\s+([A-Za-z_][A-Za-z_0-9]*)\s*(?:\{|::)', bl):
            if not re.search(r'\busing\s*$', bl[max(0, m.start() - 20):m.start()]):
                names.add(m.group(1))
        out[f] = names
    return out


def main(argv):
    global VERBOSE
    args = [a for a in argv[1:] if not a.startswith('--')]
    dry = '--dry-run' in argv
    VERBOSE = '--verbose' in argv
    root = os.path.abspath(args[0] if args else '.')
    for folder in MOVED_FOLDERS:
        if not os.path.isdir(os.path.join(root, folder)):
            print(f'{root}: no folder {folder}/; is this the source root?', file=sys.stderr)
            return 2
    tree = Tree(root)
    moved, declared_in, staying, _ = collect(tree)
    both = sorted(n for n in moved if n in staying)
    if both:
        print('names declared both in pictures and in a moved folder (overloads kept together by '
              'using-declarations): ' + ', '.join(both), file=sys.stderr)
    log(f'{len(moved)} moved names, {len(staying)} staying')
    # which files will still open namespace pictures: the moved folders do
    # not (except blocks of forward declarations), the others as they are
    namespaces = namespaces_declared(tree)
    for f in tree.files:
        if home_namespace(f):
            namespaces[f] = set(namespaces[f]) - {OLD}
    changed = []
    new_texts = {}
    for f in tree.files:
        new = process_file(tree, f, moved, declared_in, staying, namespaces)
        if new is not None and new != tree.text[f]:
            new_texts[f] = new
            changed.append(f)
    for f in changed:
        if dry:
            print(f)
            continue
        with open(os.path.join(root, f), 'w', encoding='utf-8', errors='surrogateescape') as h:
            h.write(new_texts[f])
    print(f'{len(changed)} file(s) {"would change" if dry else "changed"}; '
          f'{sum(1 for v in moved.values() if v == "overlays")} names in overlays, '
          f'{sum(1 for v in moved.values() if v == "imagery")} in imagery', file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
