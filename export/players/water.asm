; SPDX-License-Identifier: MIT
; water: a 20-row strip on screen rows 160..179 above its reflection, the
; rows mirrored and each shifted right by a rotating sine table, from row
; 181 down.
STRIP_ROWS      equ 20
STRIP_OFFSET    equ 51200               ; screen row 160
REFLECTION_OFFSET equ 57920             ; screen row 181
ROTATED_SHIFTS  equ 39
%define EFFECT_NAME "water"
WORK_BYTES      equ 2 * STRIP_ROWS * 320
REFLECTION      equ STRIP_ROWS * 320    ; its offset in the work segment
%include "kit.inc"

Main:
        mov     cx, WORK_BYTES
        call    KitStart
        mov     ax, STRIP_ROWS
        call    SetUpStrip
        call    SetGraphicsMode
        call    LoadPalette
        call    StartScrollText
Frame:
        mov     ax, 2
        call    ShiftStrip
        mov     ax, 318
        xor     dx, dx
        call    FeedClearedColumn
        mov     ax, 319
        xor     dx, dx
        call    FeedClearedColumn
        call    BuildReflection
        mov     di, STRIP_OFFSET
        call    PresentStrip
        call    PresentReflection
        call    WaitRetrace
        call    KeyWaiting
        jz      Frame
        jmp     EndProgram

; For i = 1..20 with s = RowShifts[i]: strip row i - 1, columns 0..319 - s,
; into reflection row 20 - i at columns s..319; then RowShifts' entries
; 0..38 move one place toward 0, entry 0 to 38.
BuildReflection:
        mov     bx, 1
.row:   mov     al, [RowShifts + bx]
        xor     ah, ah
        push    bx
        mov     cx, STRIP_COLUMNS
        sub     cx, ax                  ; bytes: 320 - s
        mov     di, STRIP_ROWS
        sub     di, bx
        push    ax
        push    cx
        mov     ax, STRIP_COLUMNS
        mul     di
        mov     di, ax
        pop     cx
        pop     ax
        add     di, ax
        add     di, REFLECTION          ; ES:DI: reflection row 20 - i, column s
        dec     bx
        mov     ax, STRIP_COLUMNS
        mul     bx                      ; logical start of strip row i - 1
        add     ax, [RingStart]
        cmp     ax, [StripBytes]
        jb      .in
        sub     ax, [StripBytes]
.in:    mov     si, ax
        mov     dx, [StripBytes]
        sub     dx, si                  ; bytes before the ring's end
        mov     ds, [StripSegment]
        cmp     cx, dx
        jbe     .whole
        sub     cx, dx
        xchg    cx, dx
        rep     movsb
        xor     si, si
        mov     cx, dx
.whole: rep     movsb
        push    cs
        pop     ds
        pop     bx
        inc     bx
        cmp     bx, STRIP_ROWS
        jbe     .row
        mov     ah, [RowShifts]
        xor     bx, bx
.turn:  mov     al, [RowShifts + 1 + bx]
        mov     [RowShifts + bx], al
        inc     bx
        cmp     bx, ROTATED_SHIFTS - 1
        jb      .turn
        mov     [RowShifts + ROTATED_SHIFTS - 1], ah
        ret

; The whole reflection to video memory at row 181.
PresentReflection:
        mov     ax, VIDEO_SEGMENT
        mov     es, ax
        mov     ds, [StripSegment]
        mov     si, REFLECTION
        mov     di, REFLECTION_OFFSET
        mov     cx, STRIP_ROWS * STRIP_COLUMNS
        call    CopyBytes
        push    cs
        pop     ds
        mov     es, [StripSegment]
        ret

%include "WaterSine.inc"
RowShifts       equ WaterSine

OwnText:
        db      "SHIITT... WATTER EFFECT??? EHH..  IF U WANT MAIL ME TO: SCROLLKIT@EXAMPLE.ORG ,OR CATCH ME ON IRC..    THIS SCROLLY IS FAST ON AT 16MHZ!!                        "
OwnTextEnd:

DataStart:
