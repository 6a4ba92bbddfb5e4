@echo off
rem tally: a small counting program for the report. It raises the number in the return file
rem "%1.ret" by one (from 0 when there is none), and shows it after the label "%2".
rem The parameters are only ever put in quoted sets and names, and the line is shown through
rem a for variable: no character of them (& | < > ^ ( ) ! ; =) can then act as a command or a
rem redirection, or be dropped.
setlocal disabledelayedexpansion
set "file=%~1.ret"
set n=0
if exist "%file%" set /p n=<"%file%"
set /a n+=1 >nul
>"%file%" echo %n%
for /f "eol=%% delims=" %%v in ("%~2 %n%:") do echo %%v
