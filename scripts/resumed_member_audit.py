#!/usr/bin/env python3
"""Lists the places where a coroutine of an object may touch the object after a wait.

For every co_await in a member function (or in a lambda of one that captures the object), the
code that runs after the wait resumes is read up to the first thing that asks the lifetime
(a ticket's holds() or check(), a call given the ticket) or ends the path (co_return, throw,
the next co_await). A use of the object before that (a member ending in '_', `this`, a call of
one of the class's own functions) is printed, as is a catch handler of an enclosing try that
uses the object before it asks the ticket or rethrows. The list is for reading: a hit is safe
when what resumes the coroutine cannot outlive the object.

  python3 scripts/resumed_member_audit.py [paths...]     (default: the service libraries)
"""

import os
import re
import sys

DEFAULT_ROOTS = ["app", "engine", "runner"]
# Libraries with screens: audited on their own.
SKIPPED = re.compile(r"(^|/)(pages|tests|ui|shell|dashboard)(/|$)")

# Per class, its static functions (no object to touch); filled by class_members().
STATICS = {}

KEYWORDS = {
    "if", "for", "while", "switch", "catch", "return", "co_return", "co_await", "co_yield", "sizeof",
    "alignof", "decltype", "static_cast", "dynamic_cast", "reinterpret_cast", "const_cast", "new",
    "delete", "throw", "do", "else", "try", "noexcept", "requires", "operator",
}


def strip(text):
    """Comments, strings and character literals become spaces (lines and offsets are kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                end = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
                i = end
            else:
                out.append(c)
                i += 1
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator 1'000
                out.append(c)
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|::|->|&&|\|\||[0-9][0-9A-Za-z_'.]*|\S")


def without_directives(text):
    """Preprocessor lines become spaces."""
    lines = text.split("\n")
    continued = False
    for n, line in enumerate(lines):
        if continued or line.lstrip().startswith("#"):
            continued = line.endswith("\\")
            lines[n] = " " * len(line)
    return "\n".join(lines)


def tokenize(text):
    text = without_directives(text)
    return [(m.group(0), m.start()) for m in TOKEN.finditer(text)]


def matching(tokens, i):
    """Index of the bracket closing the one at i."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    open_, close = tokens[i][0], pairs[tokens[i][0]]
    depth = 0
    for j in range(i, len(tokens)):
        t = tokens[j][0]
        if t == open_:
            depth += 1
        elif t == close:
            depth -= 1
            if depth == 0:
                return j
    return len(tokens) - 1


class Block:
    def __init__(self, kind, name, start, end, parent, header):
        self.kind, self.name, self.start, self.end, self.parent, self.header = kind, name, start, end, parent, header


def classify_blocks(tokens):
    """Every '{' with what it opens: namespace, class, function, lambda or statement block."""
    blocks = {}
    stack = []
    for i, (t, _) in enumerate(tokens):
        if t == "}":
            if stack:
                stack.pop()
            continue
        if t != "{":
            continue
        parent = stack[-1] if stack else None
        # Header: tokens back to the previous ';', '{' or '}' at this level.
        j = i - 1
        depth = 0
        while j >= 0:
            tj = tokens[j][0]
            if tj in ")]":
                depth += 1
            elif tj in "([":
                if depth == 0:
                    break
                depth -= 1
            elif depth == 0 and tj in ";{}":
                break
            j -= 1
        header = [tok for tok, _ in tokens[j + 1:i]]
        kind, name = "block", None
        if "namespace" in header[:2] or (header[:1] == ["extern"] and len(header) <= 2):
            kind = "namespace"
        elif header and header[0] in ("class", "struct", "union") or (
                len(header) >= 2 and header[0] == "template" and any(h in ("class", "struct") for h in header[-6:]) and "(" not in header):
            kind = "class"
            for k, h in enumerate(header):
                if h in ("class", "struct", "union") and k + 1 < len(header) and re.match(r"[A-Za-z_]", header[k + 1]):
                    name = header[k + 1]
                    if name in ("alignas",):
                        continue
                    break
        elif "enum" in header[:3]:
            kind = "enum"
        elif header and header[0] in ("if", "for", "while", "switch", "do", "else", "try", "catch"):
            kind = "statement:" + header[0]
        elif "]" in header and _lambda_header(header):
            kind = "lambda"
        elif "(" in header and ")" in header and parent is not None and parent_kind_allows_function(blocks, parent):
            kind = "function"
            name = function_name(header)
        elif header and header[-1] in ("=", "return", ",", "(") or not header:
            kind = "init"
        blocks[i] = Block(kind, name, i, matching(tokens, i), parent, header)
        stack.append(i)
    # Functions at file scope (no parent).
    for i, b in blocks.items():
        if b.parent is None and b.kind == "block" and "(" in b.header and ")" in b.header:
            b.kind = "function"
            b.name = function_name(b.header)
    return blocks


def parent_kind_allows_function(blocks, parent):
    return blocks[parent].kind in ("namespace", "class")


def _lambda_header(header):
    # [captures](params) ... {  or  [captures] {
    for k, h in enumerate(header):
        if h == "[":
            depth = 0
            for m in range(k, len(header)):
                if header[m] == "[":
                    depth += 1
                elif header[m] == "]":
                    depth -= 1
                    if depth == 0:
                        rest = header[m + 1:]
                        return not rest or rest[0] in ("(", "mutable", "->", "noexcept", "{")
            return False
    return False


def function_name(header):
    """The qualified name of a function from its definition's header."""
    depth = 0
    for k in range(len(header) - 1, -1, -1):
        h = header[k]
        if h == ")":
            depth += 1
        elif h == "(":
            depth -= 1
            if depth == 0:
                # Name before the outermost parameter list (skip a trailing ': init' list).
                m = k - 1
                parts = []
                while m >= 0 and (re.match(r"[A-Za-z_~]", header[m]) or header[m] in ("::", "~", "<", ">")):
                    if header[m] == ">":
                        # template arguments in the qualifier
                        d = 0
                        while m >= 0:
                            if header[m] == ">":
                                d += 1
                            elif header[m] == "<":
                                d -= 1
                                if d == 0:
                                    break
                            m -= 1
                        m -= 1
                        continue
                    parts.append(header[m])
                    m -= 1
                    if parts and parts[-1] not in ("::",) and (m < 0 or header[m] != "::"):
                        break
                name = "".join(reversed(parts))
                if name and name.split("::")[-1] not in KEYWORDS:
                    return name
    return None


def class_members(files_tokens):
    """Per class name, the names of its functions (declared in its body or defined as C::f)."""
    members = {}
    for tokens, blocks in files_tokens:
        for i, b in blocks.items():
            if b.kind == "class" and b.name:
                names = members.setdefault(b.name, set())
                depth = 0
                for j in range(b.start + 1, b.end):
                    t = tokens[j][0]
                    if t in "({[":
                        depth += 1
                    elif t in ")}]":
                        depth -= 1
                    elif depth == 0 and j + 1 < b.end and tokens[j + 1][0] == "(" and re.match(r"[A-Za-z_]\w*$", t) and t not in KEYWORDS:
                        names.add(t)
                        # `static` from the start of the declaration
                        d = j - 1
                        while d > b.start and tokens[d][0] not in (";", "{", "}", ":"):
                            if tokens[d][0] == "static":
                                STATICS.setdefault(b.name, set()).add(t)
                                break
                            d -= 1
        for i, b in blocks.items():
            if b.kind == "function" and b.name and "::" in b.name:
                cls, fn = b.name.split("::")[-2:]
                members.setdefault(cls, set()).add(fn)
    return members




def is_member_use(tokens, k, methods, ticket_names, statics=frozenset()):
    t = tokens[k][0]
    prev = tokens[k - 1][0] if k > 0 else ""
    if t == "this":
        return True
    if prev in (".", "->", "::"):
        return False
    if re.match(r"[A-Za-z_]\w*_$", t) and t not in ticket_names:
        return True
    if t in methods and k + 1 < len(tokens) and tokens[k + 1][0] == "(" and t not in KEYWORDS and t not in statics:
        # A local lambda or a free function of the same name is told apart by reading.
        return True
    return False


def operand_end(tokens, k, limit):
    """Index after the operand of the co_await at k."""
    j = k + 1
    while j < limit:
        t = tokens[j][0]
        if t in "([{":
            j = matching(tokens, j) + 1
            continue
        if re.match(r"[A-Za-z_]\w*$", t) or t in ("::", ".", "->", "<", ">") or re.match(r"[0-9]", t):
            if t in ("<", ">") and not (j + 1 < limit and tokens[j + 1][0] in ("(", "::", "{")):
                # template arguments: std::move<...>( rarely; treat < > as part only before '('
                if t == "<":
                    break
            j += 1
            continue
        break
    return j


def statement_start(tokens, k, body_start):
    j = k - 1
    depth = 0
    while j > body_start:
        t = tokens[j][0]
        if t in ")]":
            depth += 1
        elif t in "([":
            if depth == 0:
                return j + 1
            depth -= 1
        elif depth == 0 and t in ";{}":
            return j + 1
        j -= 1
    return body_start + 1


def is_guard_at(tokens, k, ticket_names):
    t = tokens[k][0]
    nxt = tokens[k + 1][0] if k + 1 < len(tokens) else ""
    nxt2 = tokens[k + 2][0] if k + 2 < len(tokens) else ""
    if t in ticket_names and nxt in (".",) and nxt2 in ("holds", "check", "lossReason"):
        return True
    if t in ("holds", "check") and tokens[k - 1][0] in (".", "->") and nxt == "(":
        return True
    return False


def ticket_argument(tokens, k, end, ticket_names, methods=(), statics=()):
    """True when the call at k (name then '(') is given a ticket: a static guard. A call of one
    of the object's own (non-static) functions is not one: it is made on the object."""
    if k + 1 >= end or tokens[k + 1][0] != "(":
        return False
    name = tokens[k][0]
    prev = tokens[k - 1][0] if k > 0 else ""
    if name in methods and name not in statics and prev not in (".", "->", "::"):
        return False
    close = matching(tokens, k + 1)
    return any(tokens[m][0] in ticket_names for m in range(k + 2, close))


def scan_after(tokens, start, end, methods, ticket_names, statics=frozenset()):
    """From start to end, the first member use before a guard or the path's end; None if none."""
    k = start
    depth = 0
    low = 0
    while k < end:
        t = tokens[k][0]
        if t == "{":
            depth += 1
        elif t == "}":
            depth -= 1
            low = min(low, depth)
        elif t == "if" or t == "while":
            # A condition that asks the ticket guards what it leads to.
            if k + 1 < end and tokens[k + 1][0] == "(":
                close = matching(tokens, k + 1)
                cond = range(k + 2, close)
                asks = any(is_guard_at(tokens, m, ticket_names) or
                           (tokens[m][0] not in ticket_names and ticket_argument(tokens, m, close, ticket_names, methods, statics))
                           for m in cond)
                if asks:
                    # skip the guarded statement
                    n = close + 1
                    if n < end and tokens[n][0] == "{":
                        n = matching(tokens, n) + 1
                    else:
                        while n < end and tokens[n][0] != ";":
                            if tokens[n][0] in "({[":
                                n = matching(tokens, n)
                            n += 1
                        n += 1
                    if depth == low:
                        # `if (!ticket.holds()) co_return;` at the wait's level ends the scan
                        return None
                    k = n
                    continue
                for m in cond:
                    if is_member_use(tokens, m, methods, ticket_names, statics):
                        return m
                k = close + 1
                continue
        elif t in ("co_return", "throw") and depth == low:
            prev = tokens[k - 1][0]
            if prev in (";", "{", "}", ":"):
                return None
        elif t == "co_await":
            oe = operand_end(tokens, k, end)
            for m in range(k + 1, oe):
                if is_member_use(tokens, m, methods, ticket_names, statics):
                    return m
            if depth == low:
                return None
        elif is_guard_at(tokens, k, ticket_names):
            if depth == low:
                return None
        elif re.match(r"[A-Za-z_]", t) and ticket_argument(tokens, k, end, ticket_names, methods, statics):
            # a static guard given the ticket (and the object)
            if depth == low:
                return None
        if is_member_use(tokens, k, methods, ticket_names, statics):
            return k
        k += 1
    return None


def enclosing(blocks, tokens, k):
    """Innermost blocks containing token k, inner first."""
    found = [b for b in blocks.values() if b.start < k < b.end]
    found.sort(key=lambda b: b.start, reverse=True)
    return found


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def audit_file(path, text, members, out):
    clean = strip(text)
    tokens = tokenize(clean)
    blocks = classify_blocks(tokens)
    raw_lines = text.split("\n")
    for k, (t, off) in enumerate(tokens):
        if t != "co_await":
            continue
        chain = enclosing(blocks, tokens, k)
        func = next((b for b in chain if b.kind in ("function", "lambda")), None)
        if func is None:
            continue
        # The object: a member function's class, or the function a lambda capturing it sits in.
        owner = func
        via_lambda = False
        while owner and owner.kind == "lambda":
            caps = owner.header[owner.header.index("["):]
            caps = caps[:caps.index("]") + 1] if "]" in caps else caps
            if "this" not in caps and "&" not in caps and "=" not in caps:
                owner = None
                break
            via_lambda = True
            parent = owner.parent
            owner = None
            while parent is not None:
                pb = blocks[parent]
                if pb.kind in ("function", "lambda"):
                    owner = pb
                    break
                parent = pb.parent
        if owner is None:
            continue
        cls = None
        if owner.name and "::" in owner.name:
            cls = owner.name.split("::")[-2]
        else:
            outer = owner.parent
            while outer is not None:
                ob = blocks[outer]
                if ob.kind == "class":
                    cls = ob.name
                    break
                outer = ob.parent
        if cls is None or cls not in members:
            continue
        if "static" in owner.header[:3]:
            continue
        methods = members.get(cls, set())
        statics = STATICS.get(cls, set())
        ticket_names = set()
        for m in range(func.start, func.end):
            if tokens[m][0] in ("LifetimeTicket",) and m + 1 < func.end and re.match(r"[A-Za-z_]", tokens[m + 1][0]):
                name = tokens[m + 1][0]
                if name not in ("&",):
                    ticket_names.add(name)
        # `Alive alive = lifetime_.ticket();`, `[ticket = lifetime_.ticket()]`
        for m in range(owner.start - len(owner.header), owner.end):
            if (m > 2 and tokens[m][0] == "ticket" and tokens[m - 1][0] in (".", "->") and
                    m + 1 < len(tokens) and tokens[m + 1][0] == "("):
                j = m - 1
                while j > 0 and tokens[j][0] not in ("=", ";", "{", "}", "[", ","):
                    j -= 1
                if tokens[j][0] == "=" and re.match(r"[A-Za-z_]\w*$", tokens[j - 1][0]):
                    ticket_names.add(tokens[j - 1][0])
        if via_lambda:
            for m in range(owner.start, owner.end):
                if tokens[m][0] == "LifetimeTicket" and m + 1 < owner.end:
                    ticket_names.add(tokens[m + 1][0])
        # also parameters named ticket
        for m in range(func.start - len(func.header), func.start):
            if m >= 0 and tokens[m][0] == "LifetimeTicket":
                j = m + 1
                while j < func.start and tokens[j][0] in ("&", "const", "&&"):
                    j += 1
                if j < func.start:
                    ticket_names.add(tokens[j][0])
        # A coroutine that keeps a shared_ptr to its object (shared_from_this) cannot outlive it.
        holds_self = any(tokens[m][0] in ("shared_from_this", "weak_from_this") for m in range(owner.start, owner.end))
        findings = []
        oe = operand_end(tokens, k, func.end)
        st = statement_start(tokens, k, func.start)
        for m in range(st, k):
            if is_member_use(tokens, m, methods, ticket_names, statics):
                findings.append(("stored into after the wait", m))
                break
        hit = scan_after(tokens, oe, func.end, methods, ticket_names, statics)
        if hit is not None:
            findings.append(("used after the wait", hit))
        # Catch handlers of the try blocks around the wait.
        for b in chain:
            if b is func:
                break
            if b.kind == "statement:try":
                n = b.end + 1
                while n < func.end and tokens[n][0] == "catch":
                    p = n + 1
                    close = matching(tokens, p)
                    body = close + 1
                    if body < len(tokens) and tokens[body][0] == "{":
                        bend = matching(tokens, body)
                        handler = [tok for tok, _ in tokens[p:close]]
                        lifetime_handler = any(h in ("GuardLost", "OperationCancelled") for h in handler)
                        h = None if lifetime_handler else scan_after(tokens, body + 1, bend, methods, ticket_names, statics)
                        if h is not None and not rethrows_lifetime_stop(tokens, body, bend):
                            findings.append(("used in a catch after the wait", h))
                        n = bend + 1
                    else:
                        break
        for what, m in findings:
            line = line_of(clean, tokens[m][1])
            await_line = line_of(clean, off)
            if ticket_names:
                what += ", with a ticket"
            if holds_self:
                what += ", holding the object"
            out.append((path, owner.name or cls, await_line, line, what, tokens[m][0],
                        raw_lines[await_line - 1].strip(), raw_lines[line - 1].strip()))


def rethrows_lifetime_stop(tokens, start, end):
    """A handler that first passes the lifetime's stops on (`if (isLifetimeStop(...)) throw;`)."""
    names = [tokens[m][0] for m in range(start, end)]
    return "isLifetimeStop" in names[:12]


def gtk_library(dirpath):
    """A directory whose CMakeLists.txt makes a library with screens (audited with the pages)."""
    lists = os.path.join(dirpath, "CMakeLists.txt")
    if not os.path.isfile(lists):
        return False
    with open(lists, encoding="utf-8", errors="replace") as f:
        return re.search(r"diro_add_subsystem\(\s*\w+\s+GTK\b", f.read()) is not None


def sources(roots):
    for root in roots:
        if os.path.isfile(root):
            yield root
            continue
        for dirpath, dirnames, filenames in os.walk(root):
            dirnames.sort()
            if (SKIPPED.search(os.path.relpath(dirpath, ".")) or gtk_library(dirpath)) and not any(os.path.samefile(dirpath, r) for r in roots if os.path.isdir(r)):
                dirnames[:] = []
                continue
            for f in sorted(filenames):
                if f.endswith((".cpp", ".h", ".hpp", ".cc")):
                    yield os.path.join(dirpath, f)


def main():
    roots = sys.argv[1:] or DEFAULT_ROOTS
    paths = list(sources(roots))
    parsed = []
    texts = {}
    for p in paths:
        with open(p, encoding="utf-8", errors="replace") as f:
            texts[p] = f.read()
    # Members of classes from every header and source of the tree, so that a class defined in
    # a header is known where its functions are defined.
    all_files = set(paths)
    for root in DEFAULT_ROOTS:
        for dirpath, _, filenames in os.walk(root):
            for fn in filenames:
                if fn.endswith(".h"):
                    all_files.add(os.path.join(dirpath, fn))
    for p in sorted(all_files):
        if p not in texts:
            with open(p, encoding="utf-8", errors="replace") as f:
                texts[p] = f.read()
        toks = tokenize(strip(texts[p]))
        parsed.append((toks, classify_blocks(toks)))
    members = class_members(parsed)
    out = []
    for p in paths:
        if "co_await" in texts[p]:
            audit_file(p, texts[p], members, out)
    for path, fn, await_line, line, what, token, await_text, use_text in out:
        print(f"{path}:{await_line}: {fn}: {what} (line {line}, '{token}')")
        print(f"    {await_text}")
        if line != await_line:
            print(f"    {use_text}")
    print(f"{len(out)} places", file=sys.stderr)


if __name__ == "__main__":
    main()
