#!/usr/bin/env python3
"""A seeded generator of random talvero scripts that knows, for each script it writes, which
command lines a run can reach and which failures the text decides.

generate(seed) gives a Script: its lines, the keyboard input and program files a run needs,
the command lines some run can reach (whatever it is typed, whatever files hold), and the
text-decided failures as (line, message). Reach is found over the script's own lines by the
run's rules: the program start, the line after each command, the line after a goto's landing
(the first line equal to its target from the program start, the line after each goto line
passed over), and for a condition that may fail the line after the first endif that ends its
skip. A condition of two literals is decided as the run decides it; every other may go both
ways. Scripts run to an end: every jump goes forward, but for one construct that is meant to
fail (a loop of jumps back over a do, which fails at the 21st open loop).
"""
import random

WORDS = ["alpha", "beta", "gamma", "delta", "hello", "World", "menu", "Yes", "no", "42", "7"]
LITERALS = ["1", "2", "5", "10", "yes", "no", "abc", "-3"]
COUNTS = ["1", "2", "3", "0", "abc", "2x", "-1"]


def low(s):
    return s.strip(" \t").lower()


def leading_integer(s):
    s = s.lstrip(" \t")
    sign, digits = 1, ""
    if s[:1] in "+-" and s[:1]:
        sign = -1 if s[0] == "-" else 1
        s = s[1:]
    for ch in s:
        if not ch.isdigit():
            break
        digits += ch
    value = int(digits) if digits else 0
    return sign * value


class Script:
    def __init__(self, lines, stdin, programs, reachable, decided, constructs):
        self.lines = lines
        self.stdin = stdin
        self.programs = programs      # files of the run's directory: programs, value files
        self.reachable = reachable    # 1-based lines some run reads as a command line
        self.decided = decided        # (line, message) every run that reaches the line fails
        self.constructs = constructs  # names of the traps written, for the figures

    def text(self):
        return "".join(l + "\n" for l in self.lines)


# --- reach: the run's reading rules over the lines ---------------------------------------

class Reach:
    def __init__(self, lines):
        self.lines = lines
        self.low = [low(l) for l in lines]
        self.n = len(lines)
        self.start = next((i + 1 for i, l in enumerate(self.low) if l == "beginprogram"), None)

    def required(self, i):
        while i < self.n and self.low[i] == "":
            i += 1
        return i if i < self.n else None

    def search(self, target):
        k = self.start
        while k < self.n:
            if self.low[k] == "goto":
                t = self.required(k + 1)
                if t is None:
                    return None
                k = t + 1
                continue
            if self.low[k] != "" and self.low[k] == target:
                return k + 1
            k += 1
        return None

    def endif_after(self, i):
        for k in range(i, self.n):
            if self.low[k] == "endif":
                return k + 1
        return None

    def command(self, i):
        """(line index of the command, its successors, falls to the end, cut off)."""
        j = self.required(i)
        if j is None:
            return None
        c, nxt = self.low[j], j + 1
        if c == "commentary":
            end = next((k for k in range(nxt, self.n) if self.low[k] == "endcommentary"), None)
            return (j, [], False, True) if end is None else (j, [end + 1], True, False)
        if c.endswith(":"):
            return j, [nxt], True, False
        if c == "goto":
            t = self.required(nxt)
            if t is None:
                return j, [], False, True
            land = self.search(self.low[t])
            return (j, [], False, True) if land is None else (j, [land], False, False)
        if c == "do":
            t = self.required(nxt)
            return (j, [], False, True) if t is None else (j, [t + 1], True, False)
        if c == "display":
            end = next((k for k in range(nxt, self.n) if self.lines[k].strip(" \t") ==
                        "enddisplay"), None)
            return (j, [], False, True) if end is None else (j, [end + 1], True, False)
        if c == "if":
            return self.condition(j)
        if c == "variable":
            name = self.required(nxt)
            if name is None or name + 1 >= self.n:
                return j, [], False, True
            end = next((k for k in range(name + 2, self.n) if self.lines[k].strip(" \t") ==
                        "endvariable"), None)
            return (j, [], False, True) if end is None else (j, [end + 1], True, False)
        if c in ("userinput", "viewvariable", "showreturns"):
            t = self.required(nxt)
            return (j, [], False, True) if t is None else (j, [t + 1], True, False)
        if c.startswith("#"):
            return self.system(j)
        if c in ("endprogram", "exitprogram"):
            return j, [], False, False
        return j, [nxt], True, False

    def condition(self, j):
        at, parts = j + 1, []
        for _ in range(5):
            t = self.required(at)
            if t is None:
                return j, [], False, True
            parts.append(self.low[t])
            at = t + 1
        kind1, a, comparison, kind2, b = parts
        holds = fails = True
        if kind1 == "value" and kind2 == "value":
            if comparison == "is more than":
                result = leading_integer(a) > leading_integer(b)
            elif comparison == "is less than":
                result = leading_integer(a) < leading_integer(b)
            elif comparison == "does not equal":
                result = a != b
            else:
                result = a == b
            holds, fails = result, not result
        succ = [at] if holds else []
        if fails:
            end = self.endif_after(at)
            if end is not None:
                succ.append(end)
        # Falling to the end after a condition is a failure only when it holds there.
        return j, succ, False, fails and self.endif_after(at) is None and not holds

    def system(self, j):
        t = self.required(j + 1)
        if t is None:
            return j, [], False, True
        count, k, i = leading_integer(self.low[t]), t + 1, 1
        if count > 7:
            return j, [], False, True
        while i <= count:
            if k >= self.n:
                return j, [], False, True
            if self.low[k] in ("variable", "return"):
                k += 1
                if k >= self.n:
                    return j, [], False, True
            elif self.low[k] == "":
                k += 1
                continue
            k += 1
            i += 1
        return j, [k], True, False

    def run(self):
        """The reached command lines and the lines whose command falls to the end."""
        reached, to_end, seen = set(), set(), set()
        if self.start is None:
            return reached, to_end
        work = [self.start]
        while work:
            i = work.pop()
            if i in seen:
                continue
            seen.add(i)
            cmd = self.command(i)
            if cmd is None:
                continue
            j, succ, falls, _cut = cmd
            reached.add(j + 1)
            if self.low[j] == "do" and succ:  # read again as a command after doend
                reached.add(succ[0])
            for s in succ:
                if falls and self.required(s) is None:
                    to_end.add(j + 1)
                work.append(s)
        return reached, to_end


# --- the generator --------------------------------------------------------------------------

class Generator:
    def __init__(self, rng):
        self.r = rng
        self.lines = []
        self.stdin = []
        self.labels = 0
        self.pending = []      # labels a goto already targets, placed further on
        self.variables = []
        self.constructs = set()
        self.decided = []
        self.opener_goto = False

    def emit(self, *lines):
        self.lines.extend(lines)

    def label(self):
        self.labels += 1
        return "l%d:" % self.labels

    def text_lines(self, n):
        return [self.r.choice(WORDS + ["EndDisplay", "endif", "display", "Goto"])
                for _ in range(n)]

    def statement(self, depth, in_loop):
        r = self.r
        choice = r.random()
        if choice < 0.12:
            self.display()
        elif choice < 0.17:
            text = self.text_lines(r.randint(0, 2))
            if self.pending and r.random() < 0.2:
                # A jump into the comment block: its lines run as commands.
                text.insert(r.randint(0, len(text)), self.pending.pop())
                text.append(r.choice(["newscreen", "dispaly", "display"]))
                if text[-1] == "display":
                    text.append("enddisplay")
                self.constructs.add("goto into a comment block")
            self.emit("commentary", *text, "endcommentary")
        elif choice < 0.27:
            name = r.choice(["answer", "count", "name", "Flag", "answer12345"])
            values = [r.choice(LITERALS + WORDS) for _ in range(r.randint(1, 3))]
            if r.random() < 0.05:
                values = ["endvariable"] + values
                self.constructs.add("endvariable first")
            self.emit("variable", name, *values, "endvariable")
            self.variables.append(name.lower())
        elif choice < 0.33:
            self.emit("userinput", r.choice(["answer", "count", "name"]))
            self.variables.append("answer")
        elif choice < 0.36 and self.variables:
            self.emit("viewvariable", r.choice(self.variables))
        elif choice < 0.38:
            self.emit("newscreen")
        elif choice < 0.45:
            self.system()
        elif choice < 0.62 and depth < 3:
            self.condition(depth, in_loop)
        elif choice < 0.70 and depth < 3:
            self.emit("do", r.choice(COUNTS))
            self.body(depth + 1, True, r.randint(0, 3))
            self.emit("doend")
        elif choice < 0.82 and not in_loop:
            self.forward_goto()
        elif choice < 0.86:
            self.emit(r.choice(["dispaly", "free text", "3", "beginprogram"]))
        elif self.pending and not in_loop:
            self.emit(self.pending.pop(r.randrange(len(self.pending))))
        else:
            self.emit(self.label())  # a label no goto targets

    def display(self):
        r = self.r
        text = [r.choice(WORDS) for _ in range(r.randint(0, 3))]
        if self.pending and r.random() < 0.2:
            # A jump into the block: the lines after the label run as commands.
            text.insert(r.randint(0, len(text)), self.pending.pop())
            text.append(r.choice(["newscreen", "hello", "doend"]))
            self.constructs.add("goto into a block")
        self.emit("display", *text, "enddisplay")
        self.opener_goto = False

    def system(self):
        r = self.r
        count, params = r.randint(0, 3), []
        for _ in range(count):
            if r.random() < 0.7 or not self.variables:
                params.append(r.choice(WORDS))
            else:
                params += ["variable", r.choice(self.variables)]
        self.emit(r.choice(["#greet", "#greet", "#absent"]), str(count), *params)

    def condition(self, depth, in_loop):
        r = self.r
        if r.random() < 0.3:
            first, second = ("value", r.choice(LITERALS)), ("value", r.choice(LITERALS))
        elif self.variables and r.random() < 0.7:
            # A variable the script wrote before: more runs go on past the condition.
            first, second = ("variable", r.choice(self.variables)), ("value", r.choice(LITERALS))
        else:
            first = (r.choice(["variable", "return"]), r.choice(["answer", "result", "count"]))
            second = ("value", r.choice(LITERALS))
        comparison = r.choice(["equals", "does not equal", "is more than", "is less than"])
        self.emit("if", first[0], first[1], comparison, second[0], second[1])
        if r.random() < 0.1:
            # A text line endif ends a failed condition's skip inside the block.
            self.emit("display", "EndIf", r.choice(["dispaly", "newscreen", "hello"]),
                      "enddisplay")
            self.constructs.add("endif as text")
        self.body(depth + 1, in_loop, r.randint(0, 3))
        if r.random() < 0.92:
            self.emit("endif")

    def body(self, depth, in_loop, n):
        for _ in range(n):
            self.statement(depth, in_loop)

    def forward_goto(self):
        r = self.r
        if not self.opener_goto and r.random() < 0.08 and not any(
                l == "display" for l in map(low, self.lines)):
            # A target equal to a block opener: reading resumes inside the next display block.
            self.emit("goto", "Display")
            self.opener_goto = True
            self.constructs.add("goto an opener")
            self.dead_stretch()
            self.display()
            return
        target = self.label()
        self.emit("goto", target.upper() if r.random() < 0.2 else target)
        self.pending.append(target)
        if r.random() < 0.6:
            self.dead_stretch()

    def dead_stretch(self):
        """Lines after a goto or an end that only a jump could reach."""
        r = self.r
        for _ in range(r.randint(1, 3)):
            pick = r.random()
            if pick < 0.3:
                self.emit(self.label())
                self.constructs.add("untargeted label")
            elif pick < 0.5:
                self.emit("endif")
                self.constructs.add("stray endif")
            elif pick < 0.65:
                self.emit("goto", "nowhere:")
            elif pick < 0.8:
                self.emit("display", r.choice(WORDS))
            else:
                self.emit(r.choice(["hello", "if", "variable"]))

    def too_many_loops(self):
        """A loop of jumps back over a do; unconditional, it fails at the do every time."""
        r = self.r
        top = self.label()
        guarded = r.random() < 0.4
        self.emit(top)
        do_line = len(self.lines) + 1
        self.emit("do", "1")
        if r.random() < 0.5:
            self.emit("display", "pass", "enddisplay")
        if guarded:
            self.emit("if", "variable", "answer", "equals", "value", "yes", "goto", top,
                      "endif", "doend")
            self.constructs.add("guarded nested loops")
        else:
            self.emit("goto", top)
            self.decided.append((do_line, "TOO MANY NESTED DO LOOPS!"))
            self.constructs.add("nested loops")
        return guarded

    def jump_back_once(self):
        """A goto back to a label before it, taken once: a flag variable guards it."""
        r = self.r
        flag, top = "once%d" % self.labels, self.label()
        self.emit("variable", flag, "0", "endvariable", top)
        for _ in range(r.randint(0, 2)):
            self.statement(1, True)  # no goto or label of its own in the stretch
        self.emit("if", "variable", flag, "is less than", "value", "1",
                  "variable", flag, "1", "endvariable", "goto", top, "endif")
        self.constructs.add("jump back once")

    def script(self):
        r = self.r
        for _ in range(r.randint(0, 2)):
            self.emit(r.choice(["notes", "goto", "l1:", "display"]))
        self.emit("beginprogram")
        for _ in range(r.randint(1, 10)):
            self.statement(0, False)
            if r.random() < 0.05:
                self.jump_back_once()
            if r.random() < 0.04:
                guarded = self.too_many_loops()
                if not guarded:
                    self.dead_stretch()
        while self.pending:
            self.emit(self.pending.pop())
            if r.random() < 0.5:
                self.statement(0, False)
        if self.opener_goto:
            self.display()
        ending = r.random()
        if ending < 0.75:
            self.emit(r.choice(["endprogram", "exitprogram", "EndProgram"]))
        elif ending < 0.85:
            self.emit("newscreen")  # the end of the script comes next
            self.constructs.add("no end keyword")
        if r.random() < 0.4:
            self.dead_stretch()
        if r.random() < 0.2:
            self.emit(r.choice(["display", "commentary", "do", "goto", "if", "#greet"]))
        return self.lines


def generate(seed):
    g = Generator(random.Random(seed))
    lines = g.script()
    reach = Reach(lines)
    reachable, to_end = reach.run()
    decided = [d for d in g.decided if d[0] in reachable]
    for line in sorted(to_end):
        if reach.low[line - 1] != "if":
            decided.append((line, "ENDPROGRAM command not found!"))
    stdin = "".join(random.Random(seed + 1).choice(["yes", "no", "Yes", "5", ""]) + "\n"
                    for _ in range(200))
    programs = {"#greet": "#!/bin/sh\necho \"$1\" > result.ret\n"}
    # Most runs find the value files their conditions name; some find none.
    if random.Random(seed + 2).random() < 0.8:
        for name, text in (("answer", "yes"), ("count", "3"), ("result", "5")):
            programs[name + ".var"] = text + "\n"
            programs[name + ".ret"] = text + "\n"
    return Script(lines, stdin, programs, reachable, decided, g.constructs)


if __name__ == "__main__":
    import sys
    s = generate(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
    for n, l in enumerate(s.lines, 1):
        print("%3d%s %s" % (n, "*" if n in s.reachable else " ", l))
    print("decided:", s.decided)
