/* The commands that both chat fake games take on standard input, over the memory around their
 * chat line, from `before` bytes before it to `after` bytes from it:
 *   put OFFSET HEX    write the bytes at the chat line + OFFSET (OFFSET may be negative)
 *   get OFFSET COUNT  answer the bytes at the chat line + OFFSET in hex
 *   fill HH           set all that memory to the byte HH
 * The answer ("ok", "error" or the hex) goes to standard output as one line. */
#pragma once

/* Answers a put, get or fill; 0 when the line is none of them. With no chat line (NULL) each
 * of them is an error. */
int chat_command(const char* line, volatile unsigned char* chatline, long before, long after);
