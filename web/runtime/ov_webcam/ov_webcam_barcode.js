/* The barcode reader's page: getScan(), which the Init button calls before
 * the server sends the reader script, and ov_barcodeSendResult(frame, text),
 * which posts a decoded text as "getResult" to the form's HTML frame with a
 * beep. The reader is reset (its camera stopped) when the page leaves the
 * document. */
(() => {
  const script = document.currentScript;
  const host = script && script.closest('.ov-htmlframe');
  const control = host && window[host.id.replace(/_id$/, '')];
  if (!host || !control) return;

  window.getScan = () => {
    const result = host.querySelector('#result');
    if (result) result.textContent = '';
  };

  window.ov_barcodeSendResult = (frame, text) => {
    if (window.ov_beep) window.ov_beep();
    window.ajaxRequest(frame || control, 'getResult', ['result=' + text]);
  };

  const watch = setInterval(() => {
    if (host.isConnected) return;
    clearInterval(watch);
    if (control._reader) control._reader.reset();
  }, 500);
})();
