/* The QR-code reader's page: reads QR codes from the camera with jsQR and
 * posts each code read as "qrcodedata" with CODE = its text to the form's
 * HTML frame, with a beep. It reads only while its frame is shown; once a
 * code is posted it waits until the frame has been hidden and shown again
 * (the server's read button) before it posts the next. The camera stops
 * when the page leaves the document. */
(() => {
  const script = document.currentScript;
  const host = script && script.closest('.ov-htmlframe');
  const control = host && window[host.id.replace(/_id$/, '')];
  if (!host || !control) return;
  const find = (id) => host.querySelector('#' + id);
  const loadingMessage = find('loadingMessage');
  const canvasElement = find('canvas');
  const output = find('output');
  const outputData = find('outputData');
  const canvas = canvasElement.getContext('2d', { willReadFrequently: true });
  const video = document.createElement('video');
  let stream = null;
  let armed = true;

  const shown = () => host.isConnected && host.getClientRects().length > 0;

  function stop() {
    if (stream) stream.getTracks().forEach((track) => track.stop());
    stream = null;
  }

  function outline(location) {
    const corners = [location.topLeftCorner, location.topRightCorner,
      location.bottomRightCorner, location.bottomLeftCorner];
    canvas.beginPath();
    canvas.moveTo(corners[3].x, corners[3].y);
    for (const p of corners) canvas.lineTo(p.x, p.y);
    canvas.lineWidth = 4;
    canvas.strokeStyle = '#FF3B58';
    canvas.stroke();
  }

  function tick() {
    if (!host.isConnected) return stop();
    if (!shown()) {
      armed = true;  // hidden: reading starts again when it shows
    } else if (video.readyState === video.HAVE_ENOUGH_DATA && window.jsQR) {
      loadingMessage.hidden = true;
      canvasElement.hidden = false;
      output.hidden = false;
      canvasElement.width = video.videoWidth;
      canvasElement.height = video.videoHeight;
      canvas.drawImage(video, 0, 0, canvasElement.width, canvasElement.height);
      const picture = canvas.getImageData(0, 0, canvasElement.width, canvasElement.height);
      const code = window.jsQR(picture.data, picture.width, picture.height,
        { inversionAttempts: 'dontInvert' });
      if (code && code.data) {
        outline(code.location);
        outputData.textContent = code.data;
        outputData.parentElement.hidden = false;
        if (armed) {
          armed = false;
          if (window.ov_beep) window.ov_beep();
          window.ajaxRequest(control, 'qrcodedata', ['CODE=' + code.data]);
        }
      }
    }
    requestAnimationFrame(tick);
  }

  if (!navigator.mediaDevices) return;
  navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' }, audio: false })
    .then((wanted) => {
      if (!host.isConnected) {
        wanted.getTracks().forEach((track) => track.stop());
        return;
      }
      stream = wanted;
      video.srcObject = stream;
      video.setAttribute('playsinline', 'true');
      video.muted = true;
      video.play().catch(() => {});
      requestAnimationFrame(tick);
    })
    .catch((err) => console.warn('QR reader: no camera:', err));
})();
