" Vim file type detection for talvero scripts: NAME.TVR in any letter case.
autocmd BufRead,BufNewFile *.[Tt][Vv][Rr] setfiletype talvero
