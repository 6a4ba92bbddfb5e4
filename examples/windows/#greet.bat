@echo off
rem greet: a small external program for the tour. It greets each parameter it received and
rem hands their count back in the return file count.ret.
setlocal
set count=0
for %%p in (%*) do set /a count+=1 >nul
echo greet received %count% parameter(s):
for %%p in (%*) do echo   Hello, %%~p!
>count.ret echo %count%
