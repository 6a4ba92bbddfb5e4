" Vim syntax file for talvero scripts (.TVR): keywords, labels, # program lines and blocks.
" Made from the language table by talvero_language_files: edit that, not this.
if exists("b:current_syntax")
  finish
endif

" Keywords match whole lines in any letter case; the blocks below say where case matters.
syntax case ignore
syntax sync fromstart

syntax match tvrBegin "^\s*\(beginprogram\)\s*$"

syntax match tvrKeyword "^\s*\(goto\|do\|doend\|if\|variable\|userinput\)\s*$"
syntax match tvrKeyword "^\s*\(newscreen\|viewvariable\|showreturns\|endif\|endvariable\)\s*$"
syntax match tvrEnd "^\s*\(exitprogram\|endprogram\)\s*$"
syntax match tvrOperand "^\s*\(return\|value\)\s*$"
syntax match tvrComparison "^\s*\(equals\|does not equal\|is more than\|is less than\)\s*$"
syntax match tvrLabel "^.*:\s*$"
syntax match tvrProgram "^\s*#.*$"

" Only a lower-case enddisplay ends a display block; endcommentary may be in any case.
syntax region tvrDisplay matchgroup=tvrKeyword start="^\s*display\s*$"
      \ end="\C^\s*enddisplay\s*$"
syntax region tvrComment matchgroup=tvrCommentEdge start="^\s*commentary\s*$"
      \ end="^\s*endcommentary\s*$"

" Nothing above beginprogram runs: free text and a #! line. Defined last, so it wins
" over the matches above on the first line; not begun on a first line that is beginprogram itself.
syntax region tvrPreamble start="\c\%^\(\s*beginprogram\s*$\)\@!" end="\c^\s*beginprogram\s*$"me=s-1 contains=tvrShebang
syntax match tvrShebang "\%^#!.*$" contained

highlight default link tvrPreamble Comment
highlight default link tvrShebang PreProc
highlight default link tvrBegin Statement
highlight default link tvrKeyword Statement
highlight default link tvrEnd Statement
highlight default link tvrOperand Type
highlight default link tvrComparison Operator
highlight default link tvrLabel Label
highlight default link tvrProgram PreProc
highlight default link tvrDisplay String
highlight default link tvrComment Comment
highlight default link tvrCommentEdge Comment

let b:current_syntax = "talvero"
