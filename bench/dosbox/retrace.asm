; SPDX-License-Identifier: MIT
; The window measurement's loop for DOSBox, the same work as `simple`: in
; mode 13h, wait for each vertical retrace, move the top 40 rows 3 pixels to
; the left and draw 3 new columns at the right edge, until a key is pressed.
; Build: nasm -f bin -o RETRACE.COM retrace.asm
        org 100h
        mov ax, 0013h           ; 320 x 200, 256 colours
        int 10h
        mov ax, 0A000h
        mov ds, ax
        mov es, ax
        xor bx, bx              ; frame counter: the colour of the new columns
frame:
        mov dx, 03DAh
.in_retrace:                    ; wait for the retrace to end ...
        in al, dx
        test al, 08h
        jnz .in_retrace
.before_retrace:                ; ... and for the next one to begin
        in al, dx
        test al, 08h
        jz .before_retrace
        mov si, 3               ; rows 0..39 three pixels to the left
        xor di, di
        mov cx, 40 * 320 - 3
        cld
        rep movsb
        inc bx
        mov al, bl
        mov di, 317             ; three new columns down the 40 rows
        mov dx, 40
.column:
        stosb
        stosb
        stosb
        add di, 317
        dec dx
        jnz .column
        mov ah, 01h             ; a key waiting?
        int 16h
        jz frame
        xor ah, ah              ; take it, back to text mode, end
        int 16h
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h
