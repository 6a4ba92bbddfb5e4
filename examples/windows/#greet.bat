@echo off
rem greet: a small external program for the tour. It greets each parameter it received and
rem hands their count back in the return file count.ret.
rem A parameter is only ever put in a quoted set, and its greeting is shown from the listing
rem of set, through a for variable: no character of it (& | < > ^ ( ) ! * ?) can then act as
rem a command, a redirection or a file pattern.
setlocal disabledelayedexpansion
set count=0
:take
if [%1]==[] goto show
set /a count+=1
set "greet_%count%=  Hello, %~1!"
shift
goto take
:show
echo greet received %count% parameter(s):
for /l %%i in (1,1,%count%) do for /f "tokens=1* delims==" %%v in ('set greet_%%i') do (
  if /i "%%v"=="greet_%%i" echo %%w
)
>count.ret echo %count%
