# SPDX-License-Identifier: MIT
# Trace lines that the end-to-end tests and the benchmark wait for, in one copy: plain shell
# assignments, sourced by lib.sh and read by bench/bench.py.
menu_line='outtextxy 205 385 "Ird be a megfelelo kodot!"'  # main and difficulty menus wait
main_menu_last='outtextxy 225 320 "3 : Kilepes"'  # the main menu's last line, before menu_line
difficulty_menu_last='outtextxy 225 320 "3 : Nehez(1-250)"'
echo_1_line='outtextxy 390 385 "1"'
defusal_line='outtextxy 200 1 "Talald ki a bomba kodjat!"'
report_line='outtextxy 220 160 "Akarsz meg jatszani?(1=igen/2=nem)"'
covered_line='outtextxy 300 210 "3.kartya"'
verdict_line='outtextxy 10 330 "1:Bomber!, 2:Ujrainditas, 3:Kilepes"'
