async () => {
  const { Base64Tools, Conn, RegistrationUtils } = window.AuthStore;
  const registrationInfo = await RegistrationUtils.waSignalStore.getRegistrationInfo();
  const noiseKeyPair = await RegistrationUtils.waNoiseInfo.get();
  const staticKey = Base64Tools.encodeB64(noiseKeyPair.staticKeyPair.pubKey);
  const identityKey = Base64Tools.encodeB64(registrationInfo.identityKeyPair.pubKey);
  const secretKey = await RegistrationUtils.getADVSecretKey();
  const platform = RegistrationUtils.DEVICE_PLATFORM;
  const qrText = (ref) => [ref, staticKey, identityKey, secretKey, platform].join(',');

  window.onQRChangedEvent(qrText(Conn.ref));
  Conn.on('change:ref', (_conn, ref) => {
    window.onQRChangedEvent(qrText(ref));
  });
}
