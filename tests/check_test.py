#!/usr/bin/env python3
"""Tests of talvero --check: a table of small scripts, each with its exact findings and status.

Usage: check_test.py TALVERO

Each case is a script T.TVR in a fresh directory, checked as "talvero --check T" under a UTF-8
locale; standard output must be exactly the findings and the summary line, standard error
empty, and the directory unchanged.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

LONG = "y" * 300
NO_ENDIF = "no endif after this if: when its condition fails, the run ends with ENDIF not found!"
WARN_END = ("no endprogram or exitprogram after this command: a run that reads on to the end "
            "fails with ENDPROGRAM command not found!")

def nothing_makes(line, file):
    """The hint on a value file that nothing makes: no block or userinput writes it, no program
    could, and the check's folder is empty."""
    why = ("only a program writes a return file" if file.endswith(".ret") else
           "no variable block or userinput of the script writes it")
    return (line, "warning", "TVR233", "nothing makes %s: %s, the script has no # line, and its "
            "folder has no such file" % (file, why))


def by_line(findings):
    return sorted(findings, key=lambda f: f[0])


TOO_MANY_NOTE = ("a # line takes at most 7 parameters (the same message also ends a run whose "
                 "script ends before the parameters announced)")
NO_DOEND = "no doend after this do: its body runs once, and the loop stays open"
NO_TOOL = ('program file "#tool" not found in the current directory: the run fails unless it is '
           "there by then")
UNREACHED_CUT = "beginprogram\nendprogram\nsub:\ndisplay\nhello\n"
MANY = [(n, "warning", "TVR201", '"EndDisplay" does not end the display block of line 2: only lower-case '
                       'enddisplay does') for n in range(3, 303)]

# (name, script, expected findings as (line, "error"|"warning", code, message), status)
CASES = [
    ("clean", "beginprogram\ndisplay\nhi\nenddisplay\nendprogram\n", [], 0),
    ("no beginprogram", "display\nendprogram\n",
     [(1, "error", "TVR101", "BEGINPROGRAM not found!")], 1),
    ("empty script", "", [(1, "error", "TVR101", "BEGINPROGRAM not found!")], 1),
    ("byte-order mark", "\ufeffbeginprogram\nendprogram\n",
     [(1, "warning", "TVR213", 'a byte-order mark keeps "beginprogram" from matching'),
      (1, "error", "TVR101", "BEGINPROGRAM not found!")], 1),
    ("only beginprogram", "notes\nbeginprogram\n\n",
     [(2, "error", "TVR102", "ENDPROGRAM command not found!")], 1),
    ("display cut off", "beginprogram\ndisplay\nEndDisplay\n",
     [(2, "error", "TVR103", "ENDDISPLAY command not found!"),
      (3, "warning", "TVR201", '"EndDisplay" does not end the display block of line 2: only '
                     'lower-case enddisplay does')], 1),
    ("comment cut off", "beginprogram\ncommentary\nx\n",
     [(2, "error", "TVR104", "ENDCOMMENTARY not found!")], 1),
    # After endprogram, exitprogram or a goto, only a jump reaches the lines; a label line (or
    # an endif, where a failed condition's skip ends) is where runs may go on.
    ("no run reaches the lines after endprogram", "beginprogram\nendprogram\ncommentary\nx\n",
     [], 0),
    ("nor those after a goto", "beginprogram\nstart:\ngoto\nstart:\ndispaly\ndisplay\n", [], 0),
    ("a label after them is reached",
     "beginprogram\ngoto\nsub:\nendprogram\nsub:\ndisplay\nx\n",
     [(6, "error", "TVR103", "ENDDISPLAY command not found!")], 1),
    ("so is an endif", "beginprogram\nif\nvariable\nx\nequals\nvalue\n1\nexitprogram\nendif\n"
     "dispaly\nendprogram\n", by_line([(10, "warning", "TVR207", '"dispaly" does nothing: did you mean display?')] + [nothing_makes(4, "x.var")]),
     0),
    ("variable name cut off", "beginprogram\nvariable\n\n",
     [(2, "error", "TVR106", "VARIABLE NAME not found!")], 1),
    ("variable data cut off", "beginprogram\nvariable\nname\n",
     [(2, "error", "TVR107", "VARIABLE DATA error!")], 1),
    ("variable end cut off", "beginprogram\nvariable\nname\nendvariable\nENDVARIABLE\n",
     [(2, "error", "TVR108", "ENDVARIABLE command not found!"),
      (4, "warning", "TVR220", "endvariable right after the name is the variable's first value: "
                               "the block runs on to the next endvariable"),
      (5, "warning", "TVR201", '"ENDVARIABLE" does not end the variable block of line 2: only '
                     'lower-case endvariable does')], 1),
    ("if kind cut off", "beginprogram\nif\n",
     [(2, "error", "TVR109", "VARIABLE/RETURN/VALUE command not found!")], 1),
    ("if name cut off", "beginprogram\nif\nvalue\n",
     [(2, "error", "TVR110", "VARIABLE/RETURN NAME/VALUE not found!")], 1),
    ("if comparison cut off", "beginprogram\nif\nvalue\n1\n",
     [(2, "error", "TVR111", "COMPARISON TYPE not found!")], 1),
    ("if second kind cut off", "beginprogram\n\nif\nvalue\n1\nequals\n",
     [(3, "error", "TVR109", "VARIABLE/RETURN/VALUE command not found!")], 1),
    ("if second name cut off", "beginprogram\nif\nvalue\n1\nequals\nvalue\n",
     [(2, "error", "TVR110", "VARIABLE/RETURN NAME/VALUE not found!")], 1),
    ("goto target cut off", "beginprogram\ngoto\n\n",
     [(2, "error", "TVR113", "GOTO LABEL not found!")], 1),
    ("goto label missing", "beginprogram\ngoto\nreslts:\nresults:\nendprogram\n",
     [(2, "error", "TVR114", 'LABEL "reslts:" not found!', ['did you mean "results:"?'])], 1),
    ("goto label before beginprogram", "start:\nbeginprogram\ngoto\nSTART:\nendprogram\n",
     [(3, "error", "TVR114", 'LABEL "start:" not found!')], 1),
    ("goto own target never found", "beginprogram\ngoto\nhere:\nendprogram\n",
     [(2, "error", "TVR114", 'LABEL "here:" not found!')], 1),
    ("do count cut off", "beginprogram\ndo\n",
     [(2, "error", "TVR115", "DO TIMES # not found")], 1),
    ("userinput name cut off", "beginprogram\nuserinput\n",
     [(2, "error", "TVR105", "USERINPUT VARIABLE NAME not found!")], 1),
    ("pager name cut off", "beginprogram\nshowreturns\n",
     [(2, "error", "TVR117", "VARIABLE/RETURN NAME not found!")], 1),
    ("system count cut off", "beginprogram\n#tool\n",
     [(2, "warning", "TVR214", 'program file "#tool" not found in the current directory: the run '
                     'fails unless it is there by then'),
      (2, "error", "TVR118", "#SYSTEM COMMAND PARAMETERS not found!")], 1),
    ("system parameters cut off", "beginprogram\n#tool\n2\na\n",
     [(2, "warning", "TVR214", 'program file "#tool" not found in the current directory: the run '
                     'fails unless it is there by then'),
      (2, "error", "TVR119", "TOO MANY #SYSTEM COMMAND PARAMETERS!")], 1),
    ("system selector at the end", "beginprogram\n#tool\n1\nvariable\n",
     [(2, "warning", "TVR214", 'program file "#tool" not found in the current directory: the run '
                     'fails unless it is there by then'),
      (2, "error", "TVR120", 'ERROR ACCESSING VARIABLE ".var"! ')], 1),
    ("more than 7 parameters", "beginprogram\n#tool\n8\n1\n2\n3\n4\n5\n6\n7\n8\nendprogram\n",
     [(2, "warning", "TVR214", 'program file "#tool" not found in the current directory: the run '
                     'fails unless it is there by then'),
      (2, "error", "TVR119", "TOO MANY #SYSTEM COMMAND PARAMETERS!", [TOO_MANY_NOTE])], 1),
    ("condition of literals never holds, no endif",
     "beginprogram\nif\nvalue\n1\nequals\nvalue\n2\nendprogram\n",
     [(2, "error", "TVR112", "ENDIF not found!")], 1),
    # No false errors: a condition that may fail needs no endif when it holds; the body of one
    # that never holds is skipped, as a run skips it.
    ("condition that may hold, no endif",
     "beginprogram\nif\nvariable\nx\nequals\nvalue\n2\ngoto\nagain:\nendprogram\nagain:\nif\n"
     "return\ny\nequals\nvalue\n3\nendprogram\n",
     by_line([(2, "warning", "TVR205", NO_ENDIF), (12, "warning", "TVR205", NO_ENDIF)] + [nothing_makes(4, "x.var")] + [nothing_makes(14, "y.ret")]), 0),
    ("endif as text ends a skip",
     "beginprogram\nif\nvariable\nx\nequals\nvalue\n2\ndisplay\n  EndIf\nenddisplay\n"
     "endif\nif\nvariable\nx\nequals\nvalue\n2\nendif\nendprogram\n",
     by_line([(9, "warning", "TVR206", '"endif" in a display block ends the skip of the if of line 2: when that '
                     'condition fails, the lines after it run as commands')] + [nothing_makes(4, "x.var")]), 0),
    ("dead body not checked",
     "beginprogram\nif\nvalue\n1\nequals\nvalue\n2\ngoto\nnowhere:\ndisplay\nendif\n"
     "endprogram\n", [], 0),
    ("goto resolved forward and back",
     "beginprogram\nstart:\ngoto\n\n  End:\nstart:\nend:\ngoto\nstart:\n", [], 0),
    ("comparison and kinds",
     "beginprogram\nif\nvaraible\nx\nis greater than\nvalue\n1\nendif\nendprogram\n",
     by_line([(3, "warning", "TVR203", 'operand kind "varaible" means variable: the kinds are variable, return '
                     'and value'),
      (5, "warning", "TVR202", 'comparison "is greater than" means equals: the comparisons are equals, '
                     'does not equal, is more than and is less than')] + [nothing_makes(4, "x.var")]), 0),
    ("nested if",
     "beginprogram\nif\nvariable\na\nequals\nvalue\n1\nif\nvariable\nb\nequals\nvalue\n2\n"
     "endif\nendif\nendprogram\n",
     by_line([(8, "warning", "TVR204", "if inside the body of the if of line 2: when that condition fails, its "
                     "skip ends at the first endif, this one's")] + [nothing_makes(4, "a.var")] + [nothing_makes(10, "b.var")]), 0),
    ("near keywords",
     "beginprogram\ndispaly\nend program\ngoto start:\nviewvariable x\nstart:\nendprogram\n",
     [(2, "warning", "TVR207", '"dispaly" does nothing: did you mean display?'),
      (3, "warning", "TVR207", '"end program" does nothing: did you mean endprogram?'),
      (4, "warning", "TVR208", '"goto start:" does nothing: goto works only alone on its line, with '
                     'what it takes on the lines after'),
      (5, "warning", "TVR208", '"viewvariable x" does nothing: viewvariable works only alone on its '
                     'line, with what it takes on the lines after')], 0),
    ("goto into a display block",
     "beginprogram\ngoto\ninside:\ndisplay\ninside:\nendprogram\nenddisplay\nendprogram\n",
     [(2, "warning", "TVR209", 'goto target "inside:" is line 5, inside the display block of line 4: '
                     'the rest of the block runs as commands')], 0),
    ("goto into a comment block",
     "beginprogram\ngoto\nnote:\ncommentary\nnote:\nendcommentary\nendprogram\n",
     [(2, "warning", "TVR209", 'goto target "note:" is line 5, inside the comment block of line 4: '
                     'the rest of the block runs as commands')], 0),
    ("goto leaves a loop",
     "beginprogram\ndo\n3\ngoto\nout:\ninside:\ndoend\nout:\ndo\n2\ngoto\ninside2:\n"
     "inside2:\ndoend\nendprogram\n",
     [(4, "warning", "TVR210", "goto leaves the do loop of line 2: the loop stays open, and the next "
                     "doend run acts on it")], 0),
    ("long line", "beginprogram\ndisplay\n" + LONG + "\nenddisplay\nendprogram\n",
     [(3, "warning", "TVR211", "line of 254 characters or more: it is read in pieces of at most 254 "
                     "characters, each taken as a line of its own")], 0),
    ("long line cut off",
     "beginprogram\ndisplay\n" + LONG + "\n" + LONG + "\n",
     [(2, "error", "TVR103", "ENDDISPLAY command not found!"),
      (3, "warning", "TVR211", "line of 254 characters or more: it is read in pieces of at most 254 "
                     "characters, each taken as a line of its own"),
      (4, "warning", "TVR211", "line of 254 characters or more: it is read in pieces of at most 254 "
                     "characters, each taken as a line of its own")], 1),
    # Every run that reaches the last command reads on to the end of the script and fails there;
    # after a condition that may fail, which message ends the run depends on the condition.
    ("no end keyword", "beginprogram\ndisplay\nx\nenddisplay\n\n",
     [(2, "error", "TVR102", "ENDPROGRAM command not found!")], 1),
    ("no end keyword after an if", "beginprogram\nif\nvariable\nx\nequals\nvalue\n2\n",
     by_line([(2, "warning", "TVR205", NO_ENDIF), (2, "warning", "TVR212", WARN_END)] + [nothing_makes(4, "x.var")]), 0),
    ("goto last needs no end keyword", "beginprogram\nstart:\ngoto\nstart:\n", [], 0),
    ("nothing after endprogram counts", "beginprogram\nendprogram\nenddisplay\nfree text\n",
     [], 0),
    ("hidden bytes", "beginprogram\n\x0cdisplay\ndisplay\nx\n\u200benddisplay\nenddisplay\n"
     "endprogram\n",
     [(2, "warning", "TVR213", 'byte 0x0C keeps "display" from matching'),
      (5, "warning", "TVR213", 'a zero-width character keeps "enddisplay" from ending the display block '
                     'of line 3')], 0),
    ("program file present", "beginprogram\n#Tool\n0\nendprogram\n", [], 0),
    ("code page hint once", "beginprogram\ndisplay\ncaf\x82\n\xc9\xcd\xbb\nenddisplay\n"
     "endprogram\n",
     [(3, "warning", "TVR215", "bytes that are not UTF-8 (0x82 first): the script looks written in a "
                     "DOS code page; run it with --codepage 437 (or 850)")], 0),
    # More findings than are held back while a command may still be cut off: the command's end
    # is then settled by reading ahead, and the order stays that of the lines.
    ("many findings, block cut off", "beginprogram\ndisplay\n" + "EndDisplay\n" * 300,
     [(2, "error", "TVR103", "ENDDISPLAY command not found!")] + MANY, 1),
    ("many findings, block ended",
     "beginprogram\ndisplay\n" + "EndDisplay\n" * 300 + "enddisplay\nendprogram\n", MANY, 0),
    ("many findings, last command",
     "beginprogram\ndisplay\n" + "EndDisplay\n" * 300 + "enddisplay\n",
     [(2, "error", "TVR102", "ENDPROGRAM command not found!")] + MANY, 1),
    ("UTF-8 text needs no hint", "beginprogram\ndisplay\ncaf\u00e9 \u2554\u2550\u2557\n"
     "enddisplay\nendprogram\n", [], 0),
    # Lines no run reaches give no error: a label no goto targets does not bring them back, nor
    # does the opener of a block a goto lands in.
    ("a label no goto targets after an end", UNREACHED_CUT, [], 0),
    ("an opener a goto jumps past",
     "beginprogram\ngoto\nend:\nmid:\ndisplay\nend:\nendprogram\n",
     [(2, "warning", "TVR209", 'goto target "end:" is line 6, inside the display block of line 5: '
                               "the rest of the block runs as commands")], 0),
    ("a goto to an opener reads its block as commands",
     "beginprogram\ngoto\ndisplay\ndisplay\ndispaly\nenddisplay\nendprogram\n",
     [(2, "warning", "TVR209", 'goto target "display" is the command line 4 itself: reading '
                               "resumes after it, and the lines it would take run as commands"),
      (5, "warning", "TVR207", '"dispaly" does nothing: did you mean display?')], 0),
    ("a goto into a comment block reads it as commands",
     "beginprogram\ngoto\nnote:\ncommentary\nnote:\ndispaly\nendcommentary\nendprogram\n",
     [(2, "warning", "TVR209", 'goto target "note:" is line 5, inside the comment block of line '
                               "4: the rest of the block runs as commands"),
      (6, "warning", "TVR207", '"dispaly" does nothing: did you mean display?')], 0),
    ("two gotos into one block: its lines are checked once",
     "beginprogram\nif\nvariable\nx\nequals\nvalue\n1\ngoto\na:\nendif\ngoto\nb:\ndisplay\na:\n"
     "b:\ndispaly\nenddisplay\nendprogram\n",
     by_line([(8, "warning", "TVR209", 'goto target "a:" is line 14, inside the display block of line 13: '
                               "the rest of the block runs as commands"),
      (11, "warning", "TVR209", 'goto target "b:" is line 15, inside the display block of line '
                                "13: the rest of the block runs as commands"),
      (16, "warning", "TVR207", '"dispaly" does nothing: did you mean display?')] + [nothing_makes(4, "x.var")]), 0),
    # A loop of jumps back over a do opens one more loop each pass.
    ("jumps back over a do", "beginprogram\nagain:\ndo\n1\ngoto\nagain:\n",
     [(3, "warning", "TVR224", NO_DOEND),
      (3, "error", "TVR116", "TOO MANY NESTED DO LOOPS!",
       ["the goto of line 5 jumps back over this do before any doend: each pass opens one more "
        "loop, and the 21st open loop ends the run"]),
      (5, "warning", "TVR210", "goto leaves the do loop of line 3: the loop stays open, and the "
                               "next doend run acts on it")], 1),
    ("jumps back over a do when a condition holds",
     "beginprogram\nagain:\ndo\n1\nif\nvariable\nanswer\nequals\nvalue\nyes\ngoto\nagain:\n"
     "endif\ndoend\nendprogram\n",
     # The loop's warning is made when its goto is read, after the hint of line 7 went out.
     [nothing_makes(7, "answer.var"),
      (3, "warning", "TVR228", "the goto of line 11 may jump back over this do before any doend: "
                               "each such jump opens one more loop, and at the 21st the run ends "
                               "with TOO MANY NESTED DO LOOPS!"),
      (11, "warning", "TVR210", "goto leaves the do loop of line 3: the loop stays open, and the "
                                "next doend run acts on it")], 0),
    # Hints: a line that does something else than it shows.
    ("literals against a typed answer",
     "beginprogram\nuserinput\nanswer\nif\nvariable\nanswer\nequals\nvalue\nYes\nendif\nif\n"
     "variable\nanswer\nis more than\nvalue\nten\nendif\nendprogram\n",
     [(9, "warning", "TVR216", 'value "Yes" is compared as "yes": a literal is lowered, what a '
                               "file holds is compared as it is, so a typed Yes does not equal it"),
      (16, "warning", "TVR223", 'value "ten" counts as 0 in a numeric comparison: is more than '
                                "compares the numbers at the start of each line")], 0),
    ("program file without its run bit", "beginprogram\n#Tool\n0\nendprogram\n",
     [(2, "warning", "TVR217", 'program file "#tool" has no run bit: the run cannot start it '
                               "(chmod +x #tool)")], 0),
    ("a command line taken as a parameter",
     "beginprogram\n#tool\n2\nWorld\ndisplay\nx\nenddisplay\nendprogram\n",
     [(2, "warning", "TVR214", NO_TOOL),
      (5, "warning", "TVR218", '"display" is parameter 2 of the # line of line 2, not a command: '
                               "the count line asks for 2 parameters")], 0),
    ("do counts",
     "beginprogram\ndo\n40000\ndoend\ndo\n65538\ndoend\ndo\n0\ndoend\ndo\nabc\ndoend\ndo\n"
     "32768\ndoend\ndo\n2x\ndoend\nendprogram\n",
     [(3, "warning", "TVR219", 'do count "40000" is read in 16 bits as -25536: the body runs once'),
      (6, "warning", "TVR219", 'do count "65538" is read in 16 bits as 2: the body runs twice'),
      (9, "warning", "TVR219", 'do count "0" is less than 1: the body still runs once'),
      (12, "warning", "TVR219", 'do count "abc" has no number: it counts 0, and the body runs '
                                "once")], 0),
    ("labels, names and loops",
     "beginprogram\nstart:\nstart:\nvariable\nanswer12345\nx\nendvariable\nuserinput\n"
     "answer12999\ndoend\ndo\n2\nendprogram\n",
     [(3, "warning", "TVR221", 'label "start:" is also line 2: every goto to it reaches line 2'),
      (9, "warning", "TVR222", 'names "answer12999" and "answer12345" (line 5) are one file, '
                               "answer12.var: only the first 8 characters of a name count"),
      (10, "warning", "TVR225", "doend with no do before it: a run passes over it, unless a loop "
                                "that a goto left is still open"),
      (11, "warning", "TVR224", NO_DOEND)], 0),
    ("keywords split in two",
     "begin program\nbeginprogram\ndisplay\nend display\nenddisplay\nend if\nendprogram\n",
     [(1, "warning", "TVR229", '"begin program" is not beginprogram: the keyword is one word'),
      (4, "warning", "TVR201", '"end display" does not end the display block of line 3: '
                               "enddisplay is one word"),
      (6, "warning", "TVR207", '"end if" does nothing: did you mean endif? The keyword is one '
                               "word")], 0),
    ("operands written on one line",
     "beginprogram\nif\nvariable answer\nx\nequals\nvalue\n1\nendif\n#tool\n2\n"
     "variable answer\nvariable\n\nendprogram\n",
     [(3, "warning", "TVR203", 'operand kind "variable answer" means variable: the kinds are '
                               "variable, return and value",
       ["write variable alone, and the name on the next line"]),
      (9, "warning", "TVR214", NO_TOOL),
      (11, "warning", "TVR226", '"variable answer" is parameter 1 of the # line of line 9 as '
                                "written: for a file's first line, the name goes on the line "
                                "after variable or return"),
      (13, "warning", "TVR227", 'the blank line after "variable" is the name: the run looks up '
                                'the file ".var"')], 0),
    ("a label one edit away", "beginprogram\ngoto\nstrat:\nstart:\nendprogram\n",
     [(2, "error", "TVR114", 'LABEL "strat:" not found!', ['did you mean "start:"?'])], 1),
    ("a label without its colon", "beginprogram\ngoto\nstart\nstart:\nendprogram\n",
     [(2, "error", "TVR114", 'LABEL "start" not found!', ['did you mean "start:"?'])], 1),
]


IGNORED = ("beginprogram\ncommentary\n  Check: ignore TVR207\nendcommentary\ndispaly\ndispaly\n"
           "goto\nnowhere:\n")
NEAR_MISS = '"dispaly" does nothing: did you mean display? [TVR207]'
# Codes silenced by the script or the command line, and the status under --strict:
# (name, script, options, expected output, status). Silenced findings are only counted.
FORMS = [
    ("silenced for the command after a comment block", IGNORED, [],
     'T.TVR:6: warning: %s\nT.TVR:7: error: LABEL "nowhere:" not found! [TVR114]\n'
     "1 error, 1 warning, 1 silenced\n" % NEAR_MISS, 1),
    ("silenced for the whole script above beginprogram", "check: ignore tvr207, TVR114\n" + IGNORED,
     [], "0 errors, 0 warnings, 3 silenced\n", 0),
    ("silenced by --ignore", IGNORED, ["--ignore", "TVR114"],
     "T.TVR:6: warning: %s\n0 errors, 1 warning, 2 silenced\n" % NEAR_MISS, 0),
    ("silenced by --ignore=", IGNORED, ["--ignore=tvr114,TVR207"],
     "0 errors, 0 warnings, 3 silenced\n", 0),
    ("a line naming no code silences nothing", "check: ignore TVR\nbeginprogram\ndispaly\n"
     "endprogram\n", [], "T.TVR:3: warning: %s\n0 errors, 1 warning\n" % NEAR_MISS, 0),
    ("warnings fail under --strict", "beginprogram\ndispaly\nendprogram\n", ["--strict"],
     "T.TVR:2: warning: %s\n0 errors, 1 warning\n" % NEAR_MISS, 1),
    ("a clean script passes under --strict", "beginprogram\nendprogram\n", ["--strict"],
     "0 errors, 0 warnings\n", 0),
]


def check_forms(talvero):
    failures = 0
    for name, script, options, want, status in FORMS:
        proc, _ = check(talvero, encode(script), options + ["T"])
        if proc.stdout.decode("latin-1") != want or proc.returncode != status:
            failures += 1
            print("FAIL %s: status %d\n--- expected\n%s--- got\n%s" % (
                name, proc.returncode, want, proc.stdout.decode("latin-1")))
    for options, message in ((["--ignore", "TVR999"], b"no finding has the code 'TVR999'"),
                             (["--ignore="], b"needs a finding code"),
                             (["--format", "xml"], b"takes json, text, gcc or sarif")):
        proc, _ = check(talvero, b"beginprogram\nendprogram\n", options + ["T"])
        if proc.returncode != 2 or proc.stdout or message not in proc.stderr:
            failures += 1
            print("FAIL refused %s: %d %r %r" % (options, proc.returncode, proc.stdout,
                                                 proc.stderr))
    return failures + check_json(talvero)


def check_json(talvero):
    """One JSON document: per file its findings; script text in UTF-8 (U+FFFD for a byte that
    is none, the code page's character when one is given)."""
    failures = 0
    script = b"beginprogram\ngoto caf\x82\ndo\n"
    hint = ("T.TVR", 2, "warning", "TVR215", "bytes that are not UTF-8 (0x82 first): the script "
            "looks written in a DOS code page; run it with --codepage 437 (or 850)", [])
    # The hint needs a UTF-8 terminal, which the Windows console is not.
    no_page_hint = [] if ON_WINDOWS else [hint]
    for options, text, first in (([], "caf\ufffd", no_page_hint),
                                 (["--codepage", "437"], "caf\u00e9", [])):
        proc, _ = check(talvero, script, ["--format=json"] + options + ["T"])
        try:
            document = json.loads(proc.stdout.decode("utf-8"))
            (entry,) = document["files"]
            got = [(f["path"], f["line"], f["severity"], f["code"], f["message"], f["notes"])
                   for f in entry["findings"]]
        except (ValueError, KeyError, TypeError) as e:
            got = repr(e)
        want = first + [("T.TVR", 2, "warning", "TVR208", '"goto %s" does nothing: goto works only alone '
                 "on its line, with what it takes on the lines after" % text, []),
                ("T.TVR", 3, "error", "TVR115", "DO TIMES # not found", [])]
        summary = "1 error, %d warning%s" % (len(want) - 1, "s" if len(want) > 2 else "")
        if got != want or proc.returncode != 1 or document["files"][0]["summary"] != summary:
            failures += 1
            print("FAIL JSON %s: status %d\n  %r" % (options, proc.returncode, got))
    return (failures + check_json_files(talvero) + check_json_large(talvero) +
            check_json_text(talvero) + check_other_forms(talvero))


FORMS_SCRIPT = b"beginprogram\n   dispaly\r\n\tgoto\nnone:\nendprogram\n"


def check_other_forms(talvero):
    """The gcc form's columns, the script from standard input, SARIF's structure, and the
    documentation links of a binary run from its build directory."""
    failures = []
    proc, _ = check(talvero, FORMS_SCRIPT, ["--format", "gcc", "T"])
    want = (b'T.TVR:2:4: warning: "dispaly" does nothing: did you mean display? [TVR207]\n'
            b'T.TVR:3:2: error: LABEL "none:" not found! [TVR114]\n1 error, 1 warning\n')
    if proc.stdout != want or proc.returncode != 1:
        failures.append("gcc form: %r" % proc.stdout)
    env = dict(os.environ, LC_ALL="C.UTF-8")
    proc = subprocess.run([talvero, "--check", "--format=gcc", "-"], input=FORMS_SCRIPT,
                          capture_output=True, env=env, timeout=60)
    if proc.stdout != want.replace(b"T.TVR:", b"<stdin>:") or proc.returncode != 1:
        failures.append("standard input: %r %r" % (proc.stdout, proc.stderr))
    proc, _ = check(talvero, FORMS_SCRIPT, ["--format", "sarif", "T"])
    try:
        log = json.loads(proc.stdout.decode("utf-8"))
        (run,) = log["runs"]
        rules = {r["id"]: r for r in run["tool"]["driver"]["rules"]}
        got = (log["version"], run["tool"]["driver"]["name"],
               [(r["ruleId"], r["level"], r["locations"][0]["physicalLocation"]["region"],
                 r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"])
                for r in run["results"]])
        if not {"TVR101", "TVR207", "TVR299"} <= set(rules):
            failures.append("SARIF rules: %s" % sorted(rules))
        if any(not r["help"]["text"] or not r["shortDescription"]["text"] for r in rules.values()):
            failures.append("a SARIF rule without its texts")
        # A build's talvero.exe has no reference beside it: its rules carry their titles only.
        if not ON_WINDOWS and not rules["TVR207"]["help"]["text"].startswith("The line does nothing, but is one letter away from a keyword"):
            failures.append("TVR207's help: %r" % rules["TVR207"]["help"]["text"][:60])
    except (ValueError, KeyError, TypeError) as e:
        got = repr(e)
    want_sarif = ("2.1.0", "talvero",
                  [("TVR207", "warning", {"startLine": 2, "startColumn": 4}, "T.TVR"),
                   ("TVR114", "error", {"startLine": 3, "startColumn": 2}, "T.TVR")])
    if got != want_sarif or proc.returncode != 1:
        failures.append("SARIF: %r" % (got,))
    if not ON_WINDOWS:
        failures += check_documentation(talvero)
    for f in failures:
        print("FAIL " + f)
    return len(failures)


def check_documentation(talvero):
    """From a build directory, findings link to the source tree's reference, at the heading."""
    proc, _ = check(talvero, FORMS_SCRIPT, ["--format", "json", "T"])
    links = [f.get("documentation") for f in json.loads(proc.stdout)["files"][0]["findings"]]
    reference = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                             "docs", "language.md")
    with open(reference, encoding="utf-8") as f:
        headings = {re.sub(r"[^\w\- ]", "", h.lower()).replace(" ", "-")
                    for h in re.findall(r"^#### (TVR\d{3}: .*)$", f.read(), re.M)}
    for link in links:
        if not link or not link.startswith("file://"):
            return ["no documentation link: %r" % links]
        path, _, anchor = link[len("file://"):].partition("#")
        if os.path.realpath(path) != os.path.realpath(reference) or anchor not in headings:
            return ["the link %s is not a heading of %s" % (link, reference)]
    return []


def check_json_large(talvero):
    """A document far larger than the output buffer still ends in its line feed."""
    script = b"beginprogram\ndisplay\n" + b"EndDisplay\n" * 1000 + b"enddisplay\nendprogram\n"
    proc, _ = check(talvero, script, ["--format", "json", "T"])
    try:
        count = len(json.loads(proc.stdout.decode("utf-8"))["files"][0]["findings"])
    except (ValueError, KeyError, TypeError, IndexError) as e:
        count = repr(e)
    if count == 1000 and proc.stdout.endswith(b"}\n") and proc.returncode == 0:
        return 0
    print("FAIL JSON of 1000 findings: status %d, %r findings, ends %r" % (
        proc.returncode, count, proc.stdout[-20:]))
    return 1


def check_json_text(talvero):
    """Characters U+0080-U+00BF, whose second UTF-8 byte is 0x80-0xBF, pass through whole."""
    label = "x\u0080\u0085\u009f\u00a0\u00bf:"
    script = ("beginprogram\ngoto\n%s\nendprogram\n" % label).encode("utf-8")
    proc, _ = check(talvero, script, ["--format", "json", "T"])
    try:
        got = [f["message"] for f in json.loads(proc.stdout.decode("utf-8"))["files"][0]["findings"]]
    except (ValueError, KeyError, TypeError, IndexError) as e:
        got = repr(e)
    want = ['LABEL "%s" not found!' % label]
    if got == want and proc.returncode == 1:
        return 0
    print("FAIL JSON text U+0080-U+00BF: %r, expected %r" % (got, want))
    return 1


def check_json_files(talvero):
    """Several names: one entry each, a note among the findings, an unreadable one, status 2."""
    files = {"B.TVR": ("beginprogram\ngoto\nstrat:\nstart:\nendprogram\n", 0o644)}
    proc, _ = check(talvero, b"beginprogram\nendprogram\n",
                    ["--format", "json", "T", "B", "gone"], files=files)
    try:
        got = [(e["path"], e["readable"], e.get("summary"),
                [(f["line"], f["code"], f["notes"]) for f in e["findings"]])
               for e in json.loads(proc.stdout.decode("utf-8"))["files"]]
    except (ValueError, KeyError, TypeError) as e:
        got = repr(e)
    want = [("T.TVR", True, "0 errors, 0 warnings", []),
            ("B.TVR", True, "1 error, 0 warnings", [(2, "TVR114", ['did you mean "start:"?'])]),
            ("gone.TVR", False, None, [])]
    if got == want and proc.returncode == 2 and proc.stderr == b"talvero: cannot read gone.TVR\n":
        return check_json_path_under_codepage(talvero)
    print("FAIL JSON of several files: status %d %r\n  %r" % (proc.returncode, proc.stderr, got))
    return 1 + check_json_path_under_codepage(talvero)


def check_json_path_under_codepage(talvero):
    """A code page converts the script's text, never its file name: the entry and each finding
    name the file as the file system does."""
    files = {"caf\u00e9.TVR": ("beginprogram\ndo\n", 0o644)}
    proc, _ = check(talvero, b"", ["--format", "json", "--codepage", "437", "caf\u00e9"],
                    files=files)
    try:
        (entry,) = json.loads(proc.stdout.decode("utf-8"))["files"]
        got = [entry["path"]] + [f["path"] for f in entry["findings"]]
    except (ValueError, KeyError, TypeError) as e:
        got = repr(e)
    if got == ["caf\u00e9.TVR", "caf\u00e9.TVR"] and proc.returncode == 1:
        return 0
    print("FAIL JSON paths under --codepage: status %d\n  %r" % (proc.returncode, got))
    return 1


PROGRAM_FILES = {"program file present": {"#tool": ("#!/bin/sh\n", 0o755)},
                 "program file without its run bit": {"#tool": ("#!/bin/sh\n", 0o644)}}


def notes_of(finding):
    return finding[4] if len(finding) > 4 else []
# Near misses of a keyword, one edit apart: (line, the keyword meant, or None for no hint).
NEAR = [("idsplay", "display"), ("displya", "display"), ("disply", "display"),
        ("xdisplay", "display"), ("dxsplay", "display"), ("displaz", "display"),
        ("gotoo", "goto"), ("gto", "goto"), ("newscren", "newscreen"),
        ("exit program", "exitprogram"), ("endprogam", "endprogram"), ("doo", None),
        ("iff", None), ("dispalyy", None), ("isdplay", None), ("enddisplai", None)]
CASES += [("near keyword %r" % line, "beginprogram\n%s\nendprogram\n" % line,
           [(2, "warning", "TVR207", '"%s" does nothing: did you mean %s?' % (line, keyword))]
           if keyword else [], 0) for line, keyword in NEAR]

# Hidden sequences, each inside an end keyword of a display block and before endprogram:
# (the sequence, as UTF-8 bytes or a character past U+00FF, its name, or None where it is no
# hidden sequence).
HIDDEN = [("\x01", "byte 0x01"), ("\x1f", "byte 0x1F"), ("\x7f", "byte 0x7F"),
          ("\u200b", "a zero-width character"), ("\u200f", "a zero-width character"),
          ("\u200a", "a Unicode space"), ("\u2000", "a Unicode space"),
          ("\u202f", "a Unicode space"), ("\u2060", "a word joiner"),
          ("\xc2\xa0", "a no-break space"), ("\xc2\xad", "a soft hyphen"), ("\u2010", None),
          ("\u202e", None), ("\u2061", None), ("\xc2\xa1", None)]
CASES += [("hidden %r" % hidden, "beginprogram\ndisplay\nx\nend%sdisplay\nenddisplay\n"
           "%sendprogram\n" % (hidden, hidden),
           [(4, "warning", "TVR213", '%s keeps "enddisplay" from ending the display block of '
             'line 2' % name), (6, "warning", "TVR213", '%s keeps "endprogram" from matching' % name),
            (6, "error", "TVR102", "ENDPROGRAM command not found!")] if name
           else [(6, "error", "TVR102", "ENDPROGRAM command not found!")], 1)
          for hidden, name in HIDDEN]
CASES.append(("the first of two hidden sequences is named",
              "beginprogram\ndisplay\nx\nend\u200b\x01display\nenddisplay\nendprogram\n",
              [(4, "warning", "TVR213", 'a zero-width character keeps "enddisplay" from ending '
                                        'the display block of line 2')], 0))
CASES.append(("a tab is no hidden byte", "beginprogram\ndisplay\nx\nenddisplay\t\n"
              "\tendprogram\n", [], 0))

# Text lines in UTF-8 or not: (the bytes after "x" on a display line, the first byte that is
# not UTF-8, or None).
UTF8 = [("\xc2\x80", None), ("\xdf\xbf", None), ("\xe0\xa0\x80", None),
        ("\xef\xbf\xbf", None), ("\xf0\x90\x80\x80", None), ("\xf4\x8f\xbf\xbf", None),
        ("\xc1\x81", 0xC1), ("\xf5\x80\x80\x80", 0xF5), ("\xc3(", 0xC3),
        ("\xe2\x95(", 0xE2), ("\x80", 0x80), ("\xe2\x95", 0xE2), ("\xf0\x90\x80", 0xF0)]
CASES += [("UTF-8 form %r" % text, "beginprogram\ndisplay\nx%s\nenddisplay\nendprogram\n" % text,
           [(3, "warning", "TVR215", "bytes that are not UTF-8 (0x%02X first): the script looks written "
                           "in a DOS code page; run it with --codepage 437 (or 850)" % bad)]
           if bad else [], 0) for text, bad in UTF8]

# Where a hidden sequence stands decides whether it hides a keyword: inside text that is no
# command it hides none; before a keyword, with a blank between them, it does.
CASES += [
    ("a hidden sequence in text that is no command", "beginprogram\nhello \u200bworld\n"
     "endprogram\n", [], 0),
    ("a hidden sequence a blank away from a keyword",
     "beginprogram\n\u200b display\nx\nenddisplay\nendprogram\n",
     [(2, "warning", "TVR213", 'a zero-width character keeps "display" from matching')], 0),
]

# A goto from one loop into the body of another leaves the first open.
CASES.append(("a goto into another loop", "beginprogram\ndo\n2\ngoto\nin:\ndoend\ndo\n2\n"
              "in:\ndoend\nendprogram\n",
              [(4, "warning", "TVR210", "goto leaves the do loop of line 2: the loop stays open, "
                                        "and the next doend run acts on it")], 0))

# More distinct goto targets than fit in a machine word: each is resolved on its own, and the
# one missing past the 32nd is the one reported.
def guarded_gotos(count, missing):
    lines = ["beginprogram"]
    for i in range(count):
        target = "l%d%s:" % (i, "x" if i == missing else "")
        lines += ["if", "variable", "x", "equals", "value", str(i), "goto", target, "endif"]
    lines.append("endprogram")
    for i in range(count):
        lines += ["l%d:" % i, "endprogram"]
    return "\n".join(lines) + "\n"


CASES.append(("40 distinct goto targets, the 38th missing", guarded_gotos(40, 37),
              by_line([(2 + 9 * 37 + 6, "error", "TVR114", 'LABEL "l37x:" not found!',
                ['did you mean "l37:"?'])] + [nothing_makes(4, "x.var")]), 1))

# A goto whose target is the last command line: reading resumes at the end of the script.
LANDS_AT_END = ("the goto lands on line 4, and no command line follows it",)
CASES += [
    ("a goto that lands at the end", "beginprogram\ngoto\nend1:\nend1:\n\n",
     [(2, "error", "TVR102", "ENDPROGRAM command not found!", list(LANDS_AT_END))], 1),
    ("a goto that lands before a label", "beginprogram\ngoto\nend1:\nend1:\nlast:\n",
     [(5, "error", "TVR102", "ENDPROGRAM command not found!")], 1),
]

# A long line is read in pieces of 254 bytes; a UTF-8 character across the cut is still one.
CASES.append(("a UTF-8 character across a piece boundary",
              "beginprogram\ndisplay\n" + "x" * 253 + "\u00e9yz\nenddisplay\nendprogram\n",
              [(3, "warning", "TVR211", "line of 254 characters or more: it is read in pieces "
                "of at most 254 characters, each taken as a line of its own")], 0))

# Hints on runs that fail or never end although no line of the script is wrong on its own.
LOOP_HINT = ("this goto goes back to line 2, and no condition of the loop holds for an empty "
             "answer: once input ends, the userinput of line 3 reads one each time, and the run "
             "goes round for ever")
MENU = ("beginprogram\nmenu:\nuserinput\nchoice\nif\nvariable\nchoice\nequals\nvalue\nq\n"
        "goto\ndone:\nendif\ngoto\nmenu:\ndone:\nendprogram\n")
CASES += [
    ("a menu loop that input's end never leaves", MENU, [(14, "warning", "TVR230", LOOP_HINT)], 0),
    # A condition that holds for an empty answer, a jump or a program in the loop: a way out.
    ("a menu loop left on an empty answer",
     MENU.replace("value\nq\n", "value\nq\ngoto\ndone:\nendif\nif\nvariable\nchoice\n"
                  "does not equal\nvalue\n1\n"), [], 0),
    ("a menu loop with a program in it", MENU.replace("goto\nmenu:", "#tool\n0\ngoto\nmenu:"),
     [(14, "warning", "TVR214", NO_TOOL)], 0),
    ("a line past a # line's count",
     "beginprogram\n#tool\n1\nfirst\nsecond\nendprogram\n",
     [(2, "warning", "TVR214", NO_TOOL),
      (5, "warning", "TVR231", '"second" is no parameter of the # line of line 2: its count '
                               "line gives 1, so this line runs as a command, which does nothing")],
     0),
    ("a literal with blanks after it",
     "beginprogram\nuserinput\nanswer\nif\nvariable\nanswer\nequals\nvalue\nyes \t\n"
     "endif\nif\nvariable\nanswer\nequals\nvalue\n  margin  \nendif\nendprogram\n",
     [(9, "warning", "TVR232", 'value "yes" has blanks after it on its line, which the run drops: '
                               "it is compared without them")], 0),
    ("files that nothing makes",
     "beginprogram\nviewvariable\nnotes\nshowreturns\nout\nvariable\nkept\n1\nendvariable\n"
     "viewvariable\nkept\nviewvariable\nnotes\nendprogram\n",
     [nothing_makes(3, "notes.var"), nothing_makes(5, "out.ret")], 0),
    ("files that a program may make", "beginprogram\nviewvariable\nnotes\n#tool\n0\nendprogram\n",
     [(4, "warning", "TVR214", NO_TOOL)], 0),
    ("a near miss of the end line named at the cut-off",
     "beginprogram\nvariable\nx\n1\nendvariabel\nendprogram\n",
     [(2, "error", "TVR108", "ENDVARIABLE command not found!",
       ['line 5, "endvariabel", does not end it: did you mean endvariable?'])], 1),
]

# Whether the last command a run reaches ends the run, so no end keyword is needed. A label no
# goto targets brings no run to the lines after an end or a goto.
CASES += [
    ("a label no goto targets after the end", "beginprogram\nendprogram\nlabel:\nfree text\n",
     [], 0),
    ("exitprogram ends too", "beginprogram\nexitprogram\n\n", [], 0),
    ("free text after a goto", "beginprogram\nstart:\ngoto\nstart:\nfree text\n", [], 0),
    ("a label no goto targets after a goto", "beginprogram\nstart:\ngoto\nstart:\nnext:\n",
     [], 0),
    ("a label a goto targets after a goto",
     "beginprogram\ngoto\nnext:\nendprogram\nnext:\nfree text\n",
     [(6, "error", "TVR102", "ENDPROGRAM command not found!")], 1),
    ("free text after a display", "beginprogram\ndisplay\nx\nenddisplay\nnot a command\n",
     [(5, "error", "TVR102", "ENDPROGRAM command not found!")], 1),
    ("a command no run reaches", "beginprogram\nnewscreen\nendprogram\nnewscreen\n", [], 0),
    # A stray endif ends the lines no run reaches, but the command before them still counts.
    ("a stray endif after endprogram", "beginprogram\nendprogram\nendif\n", [], 0),
    ("a stray endif after a goto", "beginprogram\nstart:\ngoto\nstart:\nendif\n", [], 0),
    ("a command no run reaches, then a stray endif",
     "beginprogram\nendprogram\nnewscreen\nendif\n", [], 0),
]

# A condition of two literals is settled by the checker: (first, comparison, second, holds).
# One that never holds skips to an endif that is not there.
LITERALS = [("1", "is less than", "2", True), ("2", "is less than", "1", False),
            ("2", "is less than", "2", False), ("10", "is less than", "9", False),
            ("7 apples", "is less than", "8 pears", True), ("1", "is more than", "2", False),
            ("2", "is more than", "1", True), ("2", "is more than", "2", False),
            ("10", "is more than", "9", True), ("2", "equals", "2", True),
            ("abc", "equals", "abd", False), ("abc", "does not equal", "abd", True),
            ("abc", "does not equal", "abc", False)]
CASES += [("literals %s %s %s" % (a, cmp, b),
           "beginprogram\nif\nvalue\n%s\n%s\nvalue\n%s\nendprogram\n" % (a, cmp, b),
           [] if holds else [(2, "error", "TVR112", "ENDIF not found!")], 0 if holds else 1)
          for a, cmp, b, holds in LITERALS]

# Against a Windows build (TALVERO_TEST_SYSTEM=windows) the terminal's set is the console's
# code page, not the UTF-8 locale these cases set: the code-page hint, which only a UTF-8
# terminal gets, is not expected there.
ON_WINDOWS = os.environ.get("TALVERO_TEST_SYSTEM") == "windows"
CODE_PAGE_HINT = "the script looks written in a DOS code page"
POSIX_ONLY_CASES = {"program file without its run bit"}


def needs_utf8_terminal(findings):
    return any(CODE_PAGE_HINT in f[-1] for f in findings)


def summary(findings):
    e = sum(1 for f in findings if f[1] == "error")
    w = len(findings) - e
    return "%d error%s, %d warning%s" % (e, "" if e == 1 else "s", w, "" if w == 1 else "s")


def listing(work):
    found = {}
    for name in sorted(os.listdir(work)):
        st = os.stat(os.path.join(work, name))
        found[name] = (st.st_size, st.st_mtime_ns)
    return found


def check(talvero, script, args=(), env_extra=None, files=None):
    with tempfile.TemporaryDirectory(prefix="talvero-check-") as work:
        with open(os.path.join(work, "T.TVR"), "wb") as f:
            f.write(script)
        for name, (content, mode) in (files or {}).items():
            if ON_WINDOWS and name.startswith("#"):
                name += ".exe"  # a file without a program extension is no program there
            with open(os.path.join(work, name), "w") as f:
                f.write(content)
            os.chmod(os.path.join(work, name), mode)
        before = listing(work)
        env = dict(os.environ, LC_ALL="C.UTF-8")
        env.pop("TALVERO_CODEPAGE", None)
        env.update(env_extra or {})
        proc = subprocess.run([talvero, "--check", *args], cwd=work, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return proc, before == listing(work)


def encode(script):
    """A script holding \\uXXXX characters is UTF-8 text; otherwise \\xNN are single bytes."""
    if any(ord(c) > 0xff for c in script):
        return script.encode("utf-8")
    return script.encode("latin-1")


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    talvero = os.path.abspath(sys.argv[1])
    failures = 0
    for name, script, findings, status in CASES:
        if ON_WINDOWS and needs_utf8_terminal(findings):
            print("SKIP %s on Windows: the console there is not UTF-8" % name)
            continue
        if ON_WINDOWS and name in POSIX_ONLY_CASES:
            print("SKIP %s on Windows: Windows files have no run bit" % name)
            continue
        files = PROGRAM_FILES.get(name)
        proc, unchanged = check(talvero, encode(script), ["T"], files=files)
        want = "".join("T.TVR:%d: %s: %s [%s]\n" % (f[0], f[1], f[3], f[2]) +
                       "".join("T.TVR:%d: note: %s\n" % (f[0], n) for n in notes_of(f))
                       for f in findings)
        want += summary(findings) + "\n"
        got = proc.stdout.decode("latin-1")
        problems = []
        if got != want:
            problems.append("--- expected\n%s--- got\n%s" % (want, got))
        if proc.returncode != status:
            problems.append("status %d, expected %d" % (proc.returncode, status))
        if proc.stderr:
            problems.append("standard error %r" % proc.stderr)
        if not unchanged:
            problems.append("the directory changed")
        if problems:
            failures += 1
            print("FAIL %s\n  %s" % (name, "\n  ".join(problems)))
    failures += check_menu_copy(talvero)
    failures += check_statuses(talvero)
    failures += check_runs_nothing(talvero)
    failures += check_forms(talvero)
    failures += check_folder(talvero)
    print("%d failed" % failures)
    return 1 if failures else 0


def check_folder(talvero):
    """A script named with its folder is checked where a run of it started here runs: its
    programs are looked up in the current directory, not in the script's folder."""
    if ON_WINDOWS:
        print("SKIP programs in the current directory on Windows: programs there are .exe files")
        return 0
    failures = 0
    with tempfile.TemporaryDirectory(prefix="talvero-check-") as work:
        sub = os.path.join(work, "sub")
        os.mkdir(sub)
        with open(os.path.join(sub, "T.TVR"), "wb") as f:
            f.write(b"beginprogram\n#gone\n0\n#tool\n0\nendprogram\n")
        with open(os.path.join(sub, "#tool"), "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(sub, "#tool"), 0o755)
        with open(os.path.join(work, "#gone"), "w") as f:  # beside the check, not the script
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(work, "#gone"), 0o755)
        proc = subprocess.run([talvero, "--check", os.path.join("sub", "T")], cwd=work,
                              capture_output=True)
        shown = os.path.join("sub", "T.TVR")
        want = ('%s:4: warning: program file "#tool" not found in the current directory: the run '
                'fails unless it is there by then [TVR214]\n0 errors, 1 warning\n' % shown).encode()
        if proc.stdout != want or proc.returncode != 0 or proc.stderr:
            failures += 1
            print("FAIL programs in the current directory: %d %r %r" % (
                proc.returncode, proc.stdout, proc.stderr))
    return failures


def check_menu_copy(talvero):
    """A DOS menu whose loop only a typed choice leaves (a copy of an example as it once was):
    once input ends, it goes round for ever."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_cases",
                           "menu_loop.TVR"), "rb") as f:
        script = f.read()
    proc, _ = check(talvero, script, ["--codepage", "437", "T"])
    want = (b"T.TVR:73: warning: this goto goes back to line 14, and no condition of the loop "
            b"holds for an empty answer: once input ends, the userinput of line 27 reads one each "
            b"time, and the run goes round for ever [TVR230]\n0 errors, 1 warning\n")
    if proc.stdout == want and proc.returncode == 0:
        return 0
    print("FAIL the menu copy: status %d\n%s" % (proc.returncode, proc.stdout.decode("latin-1")))
    return 1


def check_statuses(talvero):
    """A script that cannot be found or read: status 2, a message on standard error."""
    failures = 0
    with tempfile.TemporaryDirectory(prefix="talvero-check-") as work:
        os.mkdir(os.path.join(work, "dir.TVR"))
        for name in ("missing", "dir"):
            proc = subprocess.run([talvero, "--check", name], cwd=work, capture_output=True)
            want = b"talvero: cannot read %s.TVR\n" % name.encode()
            if proc.returncode != 2 or proc.stdout or proc.stderr != want:
                failures += 1
                print("FAIL status 2 for %s: %d %r %r" % (name, proc.returncode, proc.stdout,
                                                          proc.stderr))
    # The code-page hint needs a UTF-8 locale and no code page given. (The Windows console has
    # no locale to set: its code page stands.)
    for env in ({"LC_ALL": "C"}, {"TALVERO_CODEPAGE": "437"}):
        proc, _ = check(talvero, b"beginprogram\ndisplay\n\x82\nenddisplay\nendprogram\n",
                        ["T"], env_extra=env)
        if proc.stdout != b"0 errors, 0 warnings\n" or proc.returncode != 0:
            failures += 1
            print("FAIL no code-page hint under %s: %r" % (env, proc.stdout))
    return failures


def check_runs_nothing(talvero):
    """Every command that would clear, show, read or write is in the script; none of it runs."""
    script = (b"beginprogram\nnewscreen\ndisplay\nshown\nenddisplay\nvariable\nv\n1\nendvariable\n"
              b"userinput\nu\nviewvariable\nmissing\n#mark\n0\nif\nvalue\n1\nequals\nvalue\n1\n"
              b"endif\nendprogram\n")
    mark = "#!/bin/sh\ntouch started\n"
    proc, unchanged = check(talvero, script, ["T", "/keep"], files={"#mark": (mark, 0o755)})
    if proc.stdout == b"0 errors, 0 warnings\n" and proc.returncode == 0 and unchanged:
        return 0
    print("FAIL runs nothing: %r, status %d, unchanged %s" % (proc.stdout, proc.returncode,
                                                               unchanged))
    return 1


if __name__ == "__main__":
    sys.exit(main())
