/*
 * ov-services.js: the browser half of the platform's service components,
 * loaded right after ov-runtime.js.
 *
 * - alerts: ov.services.alert(id, options) opens SweetAlert2 and posts the
 *   user's answer as the event "alert" of the alert component;
 * - wait masks: ov.services.mask(id, message) / unmask(id) over a control,
 *   or over the whole page for id 0; a button with showMaskOnClick masks the
 *   page from its click until the answer has ended (the runtime's `ov:idle`);
 * - the upload window of FileUpload controls, which sends the chosen file to
 *   /ov/upload and then posts "uploaded" (or "cancel").
 * PROTOCOL.md next to this file is the contract with the server.
 */
(() => {
  'use strict';

  const ov = window.ov;
  if (!ov) {
    console.error('ov-services: ov-runtime.js is not loaded');
    return;
  }
  const { make, bootData } = ov.kit;

  // ---- wait masks ----

  const masks = new Map(); // id (0: the page, 'click': a button's click) -> overlay

  function buildMask(message, screenWide) {
    const overlay = make('div', screenWide ? 'ov-mask ov-mask-screen' : 'ov-mask');
    const box = make('div', 'ov-mask-box');
    const picture = bootData().loadMask;
    let spinner;
    if (picture) {
      spinner = make('img', 'ov-mask-picture');
      spinner.src = picture;
      spinner.alt = '';
    } else {
      spinner = make('div', 'ov-mask-spinner');
    }
    const text = make('div', 'ov-mask-text');
    text.textContent = message ?? '';
    text.hidden = !message;
    box.append(spinner, text);
    overlay.append(box);
    return overlay;
  }

  function mask(id, message) {
    unmask(id);
    const key = typeof id === 'number' ? id : String(id);
    const ctl = typeof key === 'number' && key !== 0 ? ov.controls.get(key) : null;
    if (typeof key === 'number' && key !== 0 && !ctl) {
      console.warn(`ov-services: no control ${key} to mask`);
      return;
    }
    const overlay = buildMask(message, !ctl);
    (ctl ? ctl.el : document.body).append(overlay);
    masks.set(key, overlay);
  }

  function unmask(id) {
    const key = typeof id === 'number' ? id : String(id);
    const overlay = masks.get(key);
    if (overlay) overlay.remove();
    masks.delete(key);
  }

  // The button under a click, when its click will be posted and it asks for
  // the wait mask.
  function maskingButton(target) {
    const el = target instanceof Element ? target.closest('.ov-Button, .ov-BitBtn') : null;
    const ctl = el && el.id ? window[el.id.replace(/_id$/, '')] : null;
    if (!ctl || ctl.el !== el) return null;
    const c = ctl.config;
    if (!c.showMaskOnClick || c.enabled === false || !(c.events || []).includes('click')) return null;
    return ctl;
  }

  // Registered before the runtime's own listener, so the mask is up before
  // the click is posted.
  document.addEventListener('click', (e) => {
    const ctl = maskingButton(e.target);
    if (ctl) mask('click', ctl.config.maskMessage || '');
  });
  document.addEventListener('ov:idle', () => unmask('click'));

  // ---- alerts ----

  // `focus` names the controls (by id) that take the focus as the alert
  // closes confirmed or dismissed.
  function alert(id, options, focus = {}) {
    const answer = (params) => ov.post(id, 'alert', params);
    if (!window.Swal) {
      // The library did not load: the browser's own box still lets the user answer.
      const tmp = make('div');
      tmp.innerHTML = options.html || '';
      window.alert([options.titleText, tmp.textContent].filter(Boolean).join('\n\n'));
      answer({ result: 'confirm' });
      return;
    }
    // The answer goes once the runtime has given the focus back (as the
    // pop-up starts closing), so that a focus the server sets in its answer
    // stays, and one the person moved on from meanwhile is not taken back.
    // An alert that another one replaced never closes: its answer goes
    // after a second.
    let given = null;
    let closed = false;
    let closing = false;
    const send = () => {
      if (!given || !closed) return;
      answer(given);
      given = null;
    };
    // The capture listener sees Escape first: it closes the alert, not the
    // modal form below it.
    window.Swal.fire({
      ...options,
      keydownListenerCapture: true,
      returnFocus: false,
      willClose: () => {
        closing = true;
        ownClosing = true;
      },
      didClose: () => {
        closed = true;
        send();
      },
    }).then((r) => {
      given = r.isConfirmed ? { result: 'confirm' } : { result: 'dismiss', reason: String(r.dismiss || '') };
      // Closing (not replaced by another alert): the focus leaves it now,
      // for the control it names, rather than when it has faded out.
      if (closing) {
        alertClosing(r.isConfirmed ? focus.confirm : focus.dismiss);
        closed = true;
      }
      send();
      setTimeout(() => {
        closed = true;
        send();
      }, 1000);
    });
  }

  window.addEventListener(
    'keydown',
    (e) => {
      if (e.key === 'Escape' && window.Swal && window.Swal.isVisible()) e.stopPropagation();
    },
    true,
  );

  // SweetAlert2 loses track of an alert's window keydown listener when
  // another alert replaces it: it forgets the listener without removing it,
  // and the orphan goes on trapping Tab inside a pop-up that is gone. So
  // each fire, ours or a server script's, notes the listener the library
  // adds, and the next fire removes it first (a no-op when the alert had
  // closed by itself and the library removed it); so does an alert's
  // closing (dropAlertKeys), which the library lets keep its keys until it
  // has faded out.
  let alertKeys = null;
  function dropAlertKeys() {
    if (alertKeys) window.removeEventListener('keydown', alertKeys.listener, alertKeys.options);
    alertKeys = null;
  }
  function tidyAlertKeyListeners(Swal) {
    const fire = Swal.fire;
    Swal.fire = function tidyFire(...args) {
      dropAlertKeys();
      const addEventListener = window.addEventListener;
      window.addEventListener = function noteAlertKeys(type, listener, options) {
        // The library adds its own before the pop-up's hooks run: the first is it.
        if (type === 'keydown' && !alertKeys) alertKeys = { listener, options };
        return addEventListener.call(this, type, listener, options);
      };
      try {
        return fire.apply(this, args);
      } finally {
        window.addEventListener = addEventListener;
      }
    };
  }
  if (window.Swal) tidyAlertKeyListeners(window.Swal);

  // Every alert, ours or one a server's script opens, is a dialog of the
  // runtime while it is open: a focus the server asks for meanwhile is
  // given once it closes. (A toast is no dialog; an alert closing as the
  // next one opens hands that one the focus to give back.) It gives the
  // focus back as its fading out begins, not once it has faded: its keys
  // stop at once (Tab would walk its buttons meanwhile), and the focus is
  // where the person goes on from however long the fading takes. Ours give
  // it to the control they name, if any.
  let ownClosing = false;
  function alertClosing(focusTo) {
    ownClosing = false;
    dropAlertKeys();
    ov.dialogClosed(focusTo || null);
  }
  if (window.Swal) {
    window.Swal.on('willOpen', (popup) => {
      if (!popup.classList.contains('swal2-toast')) ov.dialogOpened();
    });
    window.Swal.on('willClose', (popup) => {
      if (popup.classList.contains('swal2-toast')) return;
      dropAlertKeys();
      if (!ownClosing) ov.dialogClosed();
    });
    window.Swal.on('didClose', () => {
      if (!window.Swal.isVisible()) ov.dialogClosed();
    });
  }

  function showError(message) {
    if (window.Swal) window.Swal.fire({ icon: 'error', text: message, keydownListenerCapture: true, returnFocus: false });
    else window.alert(message);
  }

  // ---- the upload window ----

  function buildUpload(ctl) {
    const el = make('div', 'ov-fileupload');
    const overlay = make('div', 'ov-upload-overlay');
    overlay.hidden = true;
    const win = make('div', 'ov-upload-window');
    win.setAttribute('role', 'dialog');
    win.setAttribute('aria-modal', 'true');
    const title = make('div', 'ov-upload-title');
    const input = make('input', 'ov-upload-input');
    input.type = 'file';
    const note = make('div', 'ov-upload-note');
    const buttons = make('div', 'ov-upload-buttons');
    const send = make('button', 'ov-upload-send');
    send.type = 'button';
    const cancel = make('button', 'ov-upload-cancel');
    cancel.type = 'button';
    buttons.append(send, cancel);
    win.append(title, input, note, buttons);
    overlay.append(win);
    // Outside #ov-root: above every form; the runtime removes it with the control.
    document.body.append(overlay);
    ctl._overlay = overlay;
    Object.assign(ctl, { _title: title, _file: input, _note: note, _send: send, _cancel: cancel, _busy: false });
    ctl.inputEl = input;
    send.addEventListener('click', () => upload(ctl));
    cancel.addEventListener('click', () => closeUpload(ctl, true));
    overlay.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      closeUpload(ctl, true);
    });
    return el;
  }

  function setNote(ctl, text, error) {
    ctl._note.textContent = text || '';
    ctl._note.classList.toggle('ov-upload-error', !!error);
  }

  function refreshUpload(ctl) {
    const c = ctl.config;
    const m = c.messages || {};
    ctl._title.textContent = c.title || '';
    ctl._file.accept = c.filter || '';
    ctl._file.title = m.browse || '';
    ctl._send.textContent = m.upload || 'Upload';
    ctl._cancel.textContent = m.cancel || 'Cancel';
    if (c.jsName) ctl._overlay.id = `${c.jsName}_id-window`;
    const open = !!c.open;
    if (open && ctl._overlay.hidden) {
      ctl._file.value = '';
      setNote(ctl, '');
      ctl._overlay.hidden = false;
      ctl._file.focus();
    } else if (!open) {
      ctl._overlay.hidden = true;
    }
  }

  function closeUpload(ctl, cancelled) {
    if (ctl._busy || ctl._overlay.hidden) return;
    ctl._overlay.hidden = true;
    ctl.config.open = false;
    if (cancelled) ov.post(ctl.id, 'cancel', {});
  }

  async function upload(ctl) {
    if (ctl._busy) return;
    const m = ctl.config.messages || {};
    const file = ctl._file.files && ctl._file.files[0];
    if (!file) {
      setNote(ctl, m.noFile || 'Choose a file first.', true);
      return;
    }
    ctl._busy = true;
    ctl._send.disabled = ctl._cancel.disabled = true;
    setNote(ctl, m.uploading || 'Uploading...');
    let res = null;
    let answer = {};
    try {
      res = await fetch(`/ov/upload?id=${ctl.id}`, {
        method: 'POST',
        headers: {
          'X-OV-Session': ov.sessionId,
          'X-OV-File-Name': encodeURIComponent(file.name),
          'Content-Type': file.type || 'application/octet-stream',
        },
        body: file,
      });
      answer = (await res.json().catch(() => ({}))) || {};
    } catch (err) {
      console.error('ov-services: upload failed:', err);
    } finally {
      ctl._busy = false;
      ctl._send.disabled = ctl._cancel.disabled = false;
    }
    if (res && res.ok && answer.token) {
      setNote(ctl, '');
      closeUpload(ctl, false);
      ov.post(ctl.id, 'uploaded', { token: String(answer.token) });
      return;
    }
    if (res && res.status === 410) {
      location.href = `/ov/end?s=${encodeURIComponent(ov.sessionId)}`;
      return;
    }
    const message = answer.error || (res ? `${res.status} ${res.statusText}` : 'The server cannot be reached.');
    setNote(ctl, message, true);
    showError(message);
  }

  ov.defineControl('FileUpload', {
    build: buildUpload,
    props: { title: refreshUpload, filter: refreshUpload, messages: refreshUpload, open: refreshUpload },
  });

  ov.services = { alert, mask, unmask };
})();
