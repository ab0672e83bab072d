// The focus walked by a key, as a person presses it again and again.

// Presses `key` (Tab, Shift+Tab, Enter) `count` times and gives what
// `focused` names as holding the focus after each press; `settled`, when
// given, is waited for after each press before the focus is read.
export async function walkFocus(page, key, count, focused, settled = null) {
  const seen = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press(key);
    if (settled) await settled();
    seen.push(await focused());
  }
  return seen;
}
