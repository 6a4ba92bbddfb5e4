@echo off
rem tally: a small counting program for the report. It raises the number in the return file
rem "%1.ret" by one (from 0 when there is none), and shows it after the label "%2".
setlocal
set n=0
if exist "%~1.ret" set /p n=<"%~1.ret"
set /a n+=1 >nul
>"%~1.ret" echo %n%
echo %~2 %n%:
