/* The snapshot form's camera page: ov_cameraOn(facingMode) shows the camera
 * in video#player, ov_cameraOff() stops it, ov_cameraSnapshot() draws the
 * current picture on canvas#snapshot and posts it to the form's HTML frame
 * as "saveimg" with img = the JPEG in base64 (no prefix). */
(() => {
  const script = document.currentScript;
  // The HTML frame this script was loaded in, and its control object.
  const host = script && script.closest('.ov-htmlframe');
  const control = host && window[host.id.replace(/_id$/, '')];
  const player = host && host.querySelector('#player');
  const canvas = host && host.querySelector('#snapshot');
  let stream = null;
  let unwatch = null;

  function stop() {
    if (unwatch) unwatch();
    unwatch = null;
    if (stream) stream.getTracks().forEach((track) => track.stop());
    stream = null;
    if (player) player.srcObject = null;
  }

  window.ov_cameraOff = stop;

  window.ov_cameraOn = async (facingMode) => {
    stop();
    if (!player || !navigator.mediaDevices) return;
    try {
      const wanted = await navigator.mediaDevices.getUserMedia({
        video: { facingMode: String(facingMode || 'user') },
        audio: false,
      });
      if (!player.isConnected) {
        wanted.getTracks().forEach((track) => track.stop());
        return;
      }
      stream = wanted;
      player.srcObject = stream;
      await player.play().catch(() => {});
      const watched = setInterval(() => {
        if (!player.isConnected) stop();
      }, 500);
      unwatch = () => clearInterval(watched);
    } catch (err) {
      console.warn('ov_cameraOn:', err);
    }
  };

  window.ov_cameraSnapshot = () => {
    if (!player || !canvas || !control || !player.videoWidth) return;
    canvas.width = player.videoWidth;
    canvas.height = player.videoHeight;
    canvas.getContext('2d').drawImage(player, 0, 0, canvas.width, canvas.height);
    const jpeg = canvas.toDataURL('image/jpeg', 0.85);
    window.ajaxRequest(control, 'saveimg', ['img=' + jpeg.slice(jpeg.indexOf(',') + 1)]);
  };
})();
